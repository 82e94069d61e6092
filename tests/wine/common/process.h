// Programs the Wine tests start: the programs under test, the stand-ins'
// helpers, a test program started again as a probe.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>

#include "platform/win32/owners.h"

namespace wine_tests {

// A program started with commandLine as its whole command line
// (CreateProcessW, so nothing re-quotes it). One still running when this goes
// is ended by force. currentFolder: the program's current folder; null, this
// program's own.
class StartedProgram {
 public:
  StartedProgram(const std::wstring& program, const std::wstring& commandLine, const wchar_t* currentFolder = nullptr);
  ~StartedProgram();
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  bool Started() const { return process_.Valid(); }
  // Why CreateProcessW refused, when it did.
  DWORD StartError() const { return startError_; }
  // The same for a test's message: "CreateProcessW error N".
  std::wstring StartFailure() const;
  DWORD Id() const { return processId_; }
  DWORD ThreadId() const { return threadId_; }
  bool IsRunning() const;
  // True when the process ended within the time.
  bool WaitForEnd(std::chrono::milliseconds timeout) const;
  // STILL_ACTIVE while it runs.
  DWORD ExitCode() const;
  // Ends it with exit code 0xDEAD and waits for the end.
  void EndByForce() const;

 private:
  platform::win32::UniqueHandle process_;
  DWORD processId_ = 0;
  DWORD threadId_ = 0;
  DWORD startError_ = 0;
};

}  // namespace wine_tests

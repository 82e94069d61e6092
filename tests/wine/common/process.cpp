/*
 * Starts a program with CreateProcessW and owns its process handle until the object goes. When
 * Wine refuses the start with ERROR_INTERNAL_ERROR, it pauses and tries once more. The thread
 * handle is closed at once; waits and the exit code come from the process handle. A process still
 * running at destruction is terminated and waited for.
 */
#include "process.h"

namespace wine_tests {

namespace {

// Under load Wine sometimes refuses a start with ERROR_INTERNAL_ERROR (1359)
// before the program has run at all; started again a moment later, it runs.
constexpr DWORD kWineRefusedTheStart = ERROR_INTERNAL_ERROR;
constexpr DWORD kPauseBeforeTheSecondStart = 500;

}  // namespace

StartedProgram::StartedProgram(const std::wstring& program, const std::wstring& commandLine,
                               const wchar_t* currentFolder) {
  // Two attempts at most. Any other error, or a second refusal, leaves startError_ set and
  // process_ empty, so Started() is false.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    std::wstring line = commandLine;  // CreateProcessW may write into it
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION created{};
    if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, currentFolder, &startup,
                       &created)) {
      process_ = platform::win32::UniqueHandle(created.hProcess);
      // Only the process handle is kept; the thread's is closed when this scope ends.
      const platform::win32::UniqueHandle thread(created.hThread);
      processId_ = created.dwProcessId;
      threadId_ = created.dwThreadId;
      startError_ = 0;
      return;
    }
    startError_ = GetLastError();
    if (startError_ != kWineRefusedTheStart) return;
    Sleep(kPauseBeforeTheSecondStart);
  }
}

StartedProgram::~StartedProgram() {
  if (IsRunning()) EndByForce();
}

std::wstring StartedProgram::StartFailure() const { return L"CreateProcessW error " + std::to_wstring(startError_); }

bool StartedProgram::IsRunning() const {
  return process_.Valid() && WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT;
}

bool StartedProgram::WaitForEnd(std::chrono::milliseconds timeout) const {
  return process_.Valid() && WaitForSingleObject(process_.Get(), static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
}

DWORD StartedProgram::ExitCode() const {
  // Stays STILL_ACTIVE when the program never started, because there is no handle to ask.
  DWORD code = STILL_ACTIVE;
  if (process_.Valid()) GetExitCodeProcess(process_.Get(), &code);
  return code;
}

void StartedProgram::EndByForce() const {
  TerminateProcess(process_.Get(), 0xDEAD);
  WaitForSingleObject(process_.Get(), 5000);
}

}  // namespace wine_tests

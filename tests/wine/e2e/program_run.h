// Starts programs as a user or a batch job would, with an exact command line,
// and reads and answers their message boxes from outside: shared by the
// end-to-end runs, the window tests and the start-up timing.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

#include "process.h"
#include "window_lookup.h"

namespace e2e {

enum class BoxIcon { None, Critical, Other };

struct MessageBoxSeen {
  std::wstring title;
  std::wstring text;
  BoxIcon icon = BoxIcon::None;
  std::vector<std::wstring> buttons;
};

using wine_tests::StartedProgram;

struct ProgramRun {
  bool started = false;
  DWORD startError = 0;  // CreateProcessW's error when not started
  bool ended = false;    // false: killed at the timeout
  DWORD exitCode = 0;
  std::vector<MessageBoxSeen> boxes;
  double seconds = 0;
};

// Starts the program, presses OK on every message box of the process as it
// appears, and waits for the end. A program still running at the timeout is
// ended and reported as not ended.
ProgramRun RunProgram(const std::wstring& program, const std::wstring& commandLine, std::chrono::milliseconds timeout,
                      const wchar_t* currentFolder = nullptr);

using wine_tests::TopLevelWindows;
using wine_tests::TopLevelWindowsOf;
using wine_tests::WindowClass;
using wine_tests::WindowText;

// The message boxes a process shows.
std::vector<HWND> MessageBoxesOf(DWORD processId);
// Reads a box, presses its OK and waits for it to go.
MessageBoxSeen ReadAndClose(HWND box);

const wchar_t* IconName(BoxIcon icon);

}  // namespace e2e

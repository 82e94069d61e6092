// Windows of this desktop as the Wine tests find and read them, from outside
// the process that made them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace wine_tests {

// Top-level windows of this desktop, and those of one process.
std::vector<HWND> TopLevelWindows();
std::vector<HWND> TopLevelWindowsOf(DWORD processId);
std::vector<HWND> ChildrenOf(HWND parent);

// A window's class, and its text read through messages, which cross processes.
std::wstring WindowClass(HWND window);
std::wstring WindowText(HWND window);

}  // namespace wine_tests

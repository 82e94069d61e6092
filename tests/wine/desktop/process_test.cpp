// What the process learns about itself, and the user-interface services:
// the command-line tail of a real child process, the program folder, message
// pumping, message boxes and the three user32 window functions.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>

#include "platform/win32/owners.h"
#include "platform/win32/win32_desktop.h"
#include "process.h"
#include "test_main.h"
#include "test_support.h"
#include "text.h"
#include "window_lookup.h"

namespace desktop_tests {
namespace {

using platform::win32::UniqueHandle;
using platform::win32::UniqueWindow;

// Must match the name read in RunInstead below. The parent sets it before starting a child.
constexpr wchar_t kProbeVariable[] = L"QZ_DESKTOP_PROBE";
// The file name ProgramFolder's test expects to find in the folder it returns.
constexpr wchar_t kTestProgram[] = L"qz_desktop_tests.exe";

// Starts program with exactly this command line and reads the tail it
// reported; nothing when it did not run or report.
std::optional<std::u16string> RunProbe(const ScratchFolder& folder, const std::wstring& program,
                                       const std::wstring& commandLine) {
  const std::wstring output = folder.Path(L"probe.out");
  // A report left by an earlier child is deleted first, so it cannot pass as this child's.
  DeleteFileW(output.c_str());
  SetEnvironmentVariableW(kProbeVariable, output.c_str());
  const wine_tests::StartedProgram probe(program, commandLine);
  // Cleared once the child is started, so later tests in this process run without it.
  SetEnvironmentVariableW(kProbeVariable, nullptr);
  if (!probe.Started()) {
    ADD_FAILURE() << "cannot start the probe: " << wine_tests::Narrow(probe.StartFailure());
    return std::nullopt;
  }
  if (!probe.WaitForEnd(std::chrono::seconds(30))) {
    ADD_FAILURE() << "the probe did not end";
    return std::nullopt;
  }
  const std::string bytes = wine_tests::ReadBytes(output);
  // Bytes are read as UTF-16 units, halving the count. A missing final NUL means the child never
  // finished its report.
  const std::u16string text(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
  const std::size_t end = text.find(u'\0');
  if (end == std::u16string::npos) {
    ADD_FAILURE() << "the probe wrote no report";
    return std::nullopt;
  }
  return text.substr(0, end);
}

TEST(CommandLineTail, IsWhatFollowsTheProgramNameInTheRealCommandLine) {
  ScratchFolder folder;
  const std::wstring program = wine_tests::ModulePath();
  const std::wstring quoted = L"\"" + program + L"\"";
  // The tail drops only the program name and one blank after it. For example, "  two  blanks "
  // becomes " two  blanks ", and three blanks become two. After a closing quote with no blank,
  // everything is kept.
  const std::tuple<const char*, std::wstring, std::u16string> cases[] = {
      {"no arguments", quoted, u""},
      {"one path", quoted + L" C:\\Mail\\order.txt", u"C:\\Mail\\order.txt"},
      {"blanks kept but the first", quoted + L"  two  blanks ", u" two  blanks "},
      {"quotes kept", quoted + L" \"C:\\My Mail\\a.txt\"", u"\"C:\\My Mail\\a.txt\""},
      {"blanks only", quoted + L"   ", u"  "},
      {"text glued to the name's closing quote", quoted + L"x y", u"x y"},
      {"unquoted name, tab", L"Quorvel.exe\tC:\\a.txt", u"C:\\a.txt"},
  };
  for (const auto& [what, commandLine, expected] : cases) {
    SCOPED_TRACE(what);
    const std::optional<std::u16string> tail = RunProbe(folder, program, commandLine);
    // Checked apart from the value so that a failed probe shows up, while value_or still gives the
    // comparison a string.
    EXPECT_TRUE(tail.has_value());
    EXPECT_EQ(tail.value_or(u""), expected);
  }
}

TEST(ProgramFolder, IsTheFolderOfTheExecutable) {
  platform::win32::Win32Desktop desktop{u"DesktopTest"};
  const std::u16string folder = desktop.ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(folder.back(), u'\\');
  const std::wstring program = platform::win32::ToWide(folder) + L"\\" + kTestProgram;
  const DWORD attributes = GetFileAttributesW(program.c_str());
  EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

// An overlapped window of a class registered here for the test, handled by procedure.
UniqueWindow TestWindow(const char* className, const char* title, WNDPROC procedure, HWND parent) {
  // Zeroed, so the style, cursor, icon and background left unset are all null.
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = className;
  RegisterClassA(&windowClass);
  return UniqueWindow(CreateWindowExA(0, className, title, WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, parent, nullptr,
                                      windowClass.hInstance, nullptr));
}

// Counts, in the window's user data, the WM_APP messages it is sent; one with
// wParam 1 asks it to post itself another.
LRESULT CALLBACK CountAppMessages(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Every other message goes to the default procedure, so creating and destroying the window work
  // as usual.
  if (message != WM_APP) return DefWindowProcA(window, message, wParam, lParam);
  // A new window's user data starts at 0, and each WM_APP adds 1.
  SetWindowLongPtrA(window, GWLP_USERDATA, GetWindowLongPtrA(window, GWLP_USERDATA) + 1);
  // Posting from inside the handler checks that pumping also handles messages that arrive while it
  // runs.
  if (wParam == 1) PostMessageA(window, WM_APP, 0, 0);
  return 0;
}

TEST(PumpMessages, HandlesEverythingWaitingAndLeavesAQuitForTheMainLoop) {
  platform::win32::Win32Desktop desktop{u"DesktopTest"};
  // A window that takes no part in the test but counts what it is sent.
  const UniqueWindow counter = TestWindow("QzDesktopTestCounter", "", CountAppMessages, HWND_MESSAGE);
  const auto count = [&] { return GetWindowLongPtrA(counter.Get(), GWLP_USERDATA); };
  desktop.PumpMessages();  // nothing waiting: returns at once

  PostMessageW(counter.Get(), WM_APP, 0, 0);
  PostMessageW(counter.Get(), WM_APP, 1, 0);
  desktop.PumpMessages();
  // Two posted here, plus the one posted by the wParam 1 message, make 3.
  EXPECT_EQ(count(), 3) << "including the one posted while pumping";

  PostMessageW(counter.Get(), WM_APP, 0, 0);
  PostQuitMessage(7);
  desktop.PumpMessages();
  // 4 means the WM_APP posted before the quit was handled.
  EXPECT_EQ(count(), 4);
  MSG message;
  // The quit, with its exit code 7, must still be waiting after the pump returns.
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(message.wParam, 7u);
}

// What another thread sees of the message box the test thread shows.
struct BoxSeen {
  HWND other = nullptr;  // a window of the test thread besides the box
  HWND box = nullptr;
  std::wstring title{};
  std::wstring text{};
  HWND owner = nullptr;
  bool icon = false;
  int buttons = 0;
  bool okButton = false;
  // Starts as enabled, so it reads false only if the watcher saw the other window disabled.
  bool otherEnabled = true;
};

DWORD WINAPI WatchForTheBox(void* parameter) {
  auto* seen = static_cast<BoxSeen*>(parameter);
  // Polls every 50 ms, up to 200 tries (about 10 s), for a top-level window of this process with
  // the dialog class #32770.
  for (int tries = 0; tries < 200 && seen->box == nullptr; ++tries) {
    Sleep(50);
    for (HWND window : wine_tests::TopLevelWindowsOf(GetCurrentProcessId())) {
      if (wine_tests::WindowClass(window) == L"#32770") seen->box = window;
    }
  }
  if (seen->box == nullptr) return 1;
  seen->title = wine_tests::WindowText(seen->box);
  seen->owner = GetWindow(seen->box, GW_OWNER);
  // Read while the box is still up, since the box's end would re-enable the window.
  seen->otherEnabled = IsWindowEnabled(seen->other) != FALSE;
  for (HWND control : wine_tests::ChildrenOf(seen->box)) {
    // Hidden controls are skipped, so only visible buttons are counted.
    if (!IsWindowVisible(control)) continue;
    const std::wstring kind = wine_tests::WindowClass(control);
    if (kind == L"Button") {
      ++seen->buttons;
      seen->okButton = seen->okButton || GetDlgCtrlID(control) == IDOK;
    } else if (kind == L"Static" && (GetWindowLongW(control, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
      seen->icon = seen->icon || SendMessageW(control, STM_GETICON, 0, 0) != 0;
    } else if (kind == L"Static" && !wine_tests::WindowText(control).empty()) {
      seen->text = wine_tests::WindowText(control);
    }
  }
  // Closes the box as a click on OK does, so ShowMessage can return on the test thread.
  PostMessageW(seen->box, WM_COMMAND, IDOK, 0);
  return 0;
}

TEST(ShowMessage, ShowsAModalBoxWithOneButtonTheIconAndTheProgramName) {
  platform::win32::Win32Desktop desktop{u"Quorvel"};
  struct BoxCase {
    const char* what;
    std::u16string text;
    platform::MessageStyle style;
    bool activeWindow;
    bool icon;
  };
  const BoxCase cases[] = {
      {"plain, no window of ours active", u"File not found: C:\\x.txt", platform::MessageStyle::Plain, false, false},
      {"critical, no window of ours active", u"Lotus Notes is not installed!", platform::MessageStyle::Critical, false,
       true},
      {"critical, owned by the active window", u"Error: 429 x", platform::MessageStyle::Critical, true, true},
  };
  for (const BoxCase& boxCase : cases) {
    SCOPED_TRACE(boxCase.what);
    // Stands for a form of the program. It is shown and made active only in the case that expects
    // it to own the box.
    const UniqueWindow window(CreateWindowExW(0, L"STATIC", L"Form1", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                              nullptr, GetModuleHandleW(nullptr), nullptr));
    if (boxCase.activeWindow) {
      ShowWindow(window.Get(), SW_SHOW);
      SetActiveWindow(window.Get());
    }
    BoxSeen seen{.other = window.Get()};
    UniqueHandle watcher(CreateThread(nullptr, 0, WatchForTheBox, &seen, 0, nullptr));
    desktop.ShowMessage(boxCase.text, boxCase.style);
    // The 20-second wait is longer than the watcher's own 10 seconds of polling.
    EXPECT_EQ(WaitForSingleObject(watcher.Get(), 20000), WAIT_OBJECT_0);

    ASSERT_NE(seen.box, nullptr);
    EXPECT_EQ(seen.title, L"Quorvel");
    EXPECT_EQ(FromWide(seen.text), boxCase.text);
    EXPECT_EQ(seen.icon, boxCase.icon);
    EXPECT_EQ(seen.buttons, 1);
    EXPECT_TRUE(seen.okButton);
    EXPECT_FALSE(seen.otherEnabled) << "no window of ours takes input while the box is up";
    // Only an active window of ours becomes the owner. Even with no owner, the case above expects
    // the other window to be disabled.
    EXPECT_EQ(seen.owner, boxCase.activeWindow ? window.Get() : nullptr);
  }
}

TEST(WindowFunctions, FindShowMaximisedAndBringToTheFront) {
  platform::win32::Win32Desktop desktop{u"DesktopTest"};
  const UniqueWindow notes = TestWindow("QZTESTNOTES", "Notes", DefWindowProcA, nullptr);
  const HWND window = notes.Get();
  ASSERT_NE(window, nullptr);

  // A null title matches by class alone. The result is compared with the raw handle converted to
  // WindowHandle.
  const platform::WindowHandle found = desktop.FindWindowA("QZTESTNOTES", nullptr);
  EXPECT_EQ(found, reinterpret_cast<platform::WindowHandle>(window));
  // No matching window gives 0.
  EXPECT_EQ(desktop.FindWindowA("QZTESTNOSUCHCLASS", nullptr), 0u);
  desktop.ShowWindow(found, platform::ShowCommand::Maximized);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_TRUE(IsZoomed(window));
  desktop.SetForegroundWindow(found);
  EXPECT_EQ(GetForegroundWindow(), window);
}

}  // namespace
}  // namespace desktop_tests

// The child side of the command-line tests: with QZ_DESKTOP_PROBE set, the
// program only reports the tail and a NUL that ends the report, as UTF-16, to
// the file the variable names, and runs no test.
std::optional<int> wine_tests::RunInstead(int, wchar_t**) {
  // 32768 characters is the largest environment value. An unset variable makes
  // GetEnvironmentVariableW return 0, leaving the string empty, so the tests run normally.
  std::wstring output(32768, L'\0');
  output.resize(
      GetEnvironmentVariableW(desktop_tests::kProbeVariable, output.data(), static_cast<DWORD>(output.size())));
  if (output.empty()) return std::nullopt;
  platform::win32::Win32Desktop desktop{u"DesktopTest"};
  // The added NUL marks a complete report; the parent treats a report without it as unwritten.
  const std::u16string report = desktop.CommandLineTail() + u'\0';
  // Two bytes per UTF-16 unit. The exit code is 0 only when the write succeeded.
  return wine_tests::WriteBytes(output, {reinterpret_cast<const char*>(report.data()), report.size() * 2}) ? 0 : 1;
}

// The new Outlook's stand-in, olk.exe, in a folder of its own below the other
// stand-ins. A program starts it, as App Paths names it, with the full path
// of an .eml file as its one argument. It journals its whole command line,
// copies that file beside the journal (kOlkCopyName) and journals how that
// went, runs on as long as the settings say, and ends with 0. No window.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "folders.h"
#include "journal.h"
#include "journal_text.h"
#include "platform/win32/owners.h"
#include "settings.h"

namespace {

void FreeArguments(wchar_t** arguments) { LocalFree(arguments); }
using UniqueArguments = platform::win32::UniqueResource<wchar_t**, FreeArguments>;

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using standins::QuoteText;
  const standins::Settings settings =
      standins::ReadSettingsFile(wine_tests::ModuleFolder() + L"\\..\\" + std::wstring(standins::kSettingsFileName));
  standins::Journal journal;
  journal.SetPath(settings.journalPath);
  journal.Write(L"olk start pid=" + std::to_wstring(GetCurrentProcessId()));
  journal.Write(L"olk command-line " + QuoteText(GetCommandLineW()));

  int count = 0;
  const UniqueArguments arguments(CommandLineToArgvW(GetCommandLineW(), &count));
  const bool oneArgument = arguments.Valid() && count == 2;
  if (!oneArgument) {
    journal.Write(L"olk not-copied arguments=" + std::to_wstring(arguments.Valid() ? count - 1 : -1));
  } else if (!settings.journalPath.empty()) {
    const std::wstring& journalPath = settings.journalPath;
    const std::wstring copy = journalPath.substr(0, journalPath.find_last_of(L'\\') + 1) +
                              std::wstring(standins::kOlkCopyName);
    if (CopyFileW(arguments.Get()[1], copy.c_str(), FALSE)) {
      journal.Write(L"olk copied " + QuoteText(arguments.Get()[1]));
    } else {
      journal.Write(L"olk not-copied error=" + std::to_wstring(GetLastError()) + L" " + QuoteText(arguments.Get()[1]));
    }
  }

  Sleep(settings.olkStaysMilliseconds);
  // Whether the program left the file alone while this ran.
  journal.Write(oneArgument ? L"olk end file=" + std::wstring(Exists(arguments.Get()[1]) ? L"present" : L"gone")
                            : L"olk end");
  return 0;
}

// MailFileCheck.exe: a console program beside Quorvel and Zembrik, with
// their desktop services for the lookup, the file and the ANSI decoding.
#include <windows.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "check/mail_file_check.h"
#include "mailfile/unicode_text.h"
#include "platform/win32/file_services.h"
#include "platform/win32/mail_clients.h"
#include "platform/win32/owners.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_desktop.h"

namespace {

using check::NoFileText;
using platform::NoFile;
using platform::win32::FromWide;
using platform::win32::ToWide;

// The programs' desktop, decoding in another code page when one is named,
// and keeping why its lookup found no file.
class CheckDesktop final : public platform::win32::Win32Desktop {
 public:
  CheckDesktop() : Win32Desktop(u"MailFileCheck") {}

  std::u16string FindFileName(std::u16string_view path) override {
    platform::win32::NormalFileLookup found = platform::win32::LookUpNormalFile(path);
    if (found.name.empty()) whyNone_[std::u16string(path)] = found.whyNone;
    return std::move(found.name);
  }

  // Why the lookup found no file at path; looked up anew for a path not looked up yet.
  NoFile WhyNoFile(const std::u16string& path) {
    const auto known = whyNone_.find(path);
    return known != whyNone_.end() ? known->second : platform::win32::LookUpNormalFile(path).whyNone;
  }

  void AppendDecodedAnsi(std::u16string& text, std::string_view bytes) override {
    platform::win32::AppendFromAnsiCodePage(text, bytes, codePage);
  }
  UINT codePage = CP_ACP;

 private:
  std::map<std::u16string, NoFile> whyNone_;
};

// Text to a console as it is; to a file or a pipe as UTF-8 with CR LF line ends.
void Write(DWORD which, std::u16string_view text) {
  const HANDLE stream = GetStdHandle(which);
  if (stream == nullptr || stream == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  DWORD written = 0;
  if (GetConsoleMode(stream, &mode)) {
    constexpr std::size_t kChunk = 8192;
    for (std::size_t at = 0; at < text.size(); at += kChunk) {
      const std::wstring part = ToWide(text.substr(at, kChunk));
      WriteConsoleW(stream, part.data(), static_cast<DWORD>(part.size()), &written, nullptr);
    }
    return;
  }
  std::u16string lines;
  for (const char16_t c : text) {
    if (c == u'\n') lines += u'\r';
    lines += c;
  }
  const std::string bytes = mailfile::Utf8Of(lines);
  for (std::size_t at = 0; at < bytes.size(); at += written) {
    if (!WriteFile(stream, bytes.data() + at, static_cast<DWORD>(bytes.size() - at), &written, nullptr)) return;
  }
}

class Win32System final : public check::System {
 public:
  platform::MailFileAccess& Files() override { return desktop_; }

  bool SelectCodePage(unsigned codePage) override {
    if (!IsValidCodePage(codePage)) return false;
    desktop_.codePage = codePage;
    return true;
  }

  unsigned CodePage() override { return desktop_.codePage == CP_ACP ? GetACP() : desktop_.codePage; }
  platform::AttachmentLookup* Attachments() override { return &desktop_; }

  // The lookup's own answer for path, which the check asked before.
  std::u16string WhyNoFile(std::u16string_view path) override {
    return NoFileText(desktop_.WhyNoFile(std::u16string(path)));
  }

  // As cmd users expect of a console tool: * and ? in an argument stand for
  // the normal files they match, in the order of their names.
  std::vector<std::u16string> ExpandArgument(std::u16string_view argument) override {
    const std::wstring pattern = ToWide(argument);
    if (pattern.find_first_of(L"*?") == std::wstring::npos) return {std::u16string(argument)};
    const std::size_t folderEnd = pattern.find_last_of(L"\\/:");
    const std::u16string folder(argument.substr(0, folderEnd == std::wstring::npos ? 0 : folderEnd + 1));
    std::vector<std::u16string> paths;
    WIN32_FIND_DATAW found;
    platform::win32::UniqueFindHandle search(FindFirstFileW(pattern.c_str(), &found));
    if (search.Valid()) {
      do {
        if (platform::win32::IsNormalFile(found.dwFileAttributes)) paths.push_back(folder + FromWide(found.cFileName));
      } while (FindNextFileW(search.Get(), &found));
    }
    if (paths.empty()) return {std::u16string(argument)};  // the check then says why it names no mail file
    std::sort(paths.begin(), paths.end());
    return paths;
  }

  bool AppendDecodedIn(unsigned codePage, std::u16string& text, std::string_view bytes) override {
    if (!IsValidCodePage(codePage)) return false;
    platform::win32::AppendFromAnsiCodePage(text, bytes, codePage);
    return true;
  }

  std::u16string CurrentFolder() override { return desktop_.FullPathName(u"."); }

  std::optional<check::MailClientsHere> MailClients() override {
    const auto classOf = [](std::u16string_view progId) -> std::optional<check::AutomationClassHere> {
      const std::optional<platform::win32::ClassServer> found = platform::win32::FindClassServer(progId);
      if (!found) return std::nullopt;
      return check::AutomationClassHere{found->classId, found->server, found->inProcess};
    };
    return check::MailClientsHere{.notes = classOf(u"Notes.NotesSession"),
                                  .outlook = classOf(u"Outlook.Application"),
                                  .defaultMailClient = platform::win32::FindDefaultMailClient(),
                                  .newOutlook = platform::win32::FindNewOutlook(),
                                  .bits = sizeof(void*) * 8};
  }
  void WriteOutput(std::u16string_view text) override { Write(STD_OUTPUT_HANDLE, text); }
  void WriteError(std::u16string_view text) override { Write(STD_ERROR_HANDLE, text); }

 private:
  CheckDesktop desktop_;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  Win32System system;
  std::vector<std::u16string> arguments;
  for (int at = 1; at < argc; ++at) arguments.push_back(FromWide(argv[at]));
  return check::RunCheck(arguments, system);
}

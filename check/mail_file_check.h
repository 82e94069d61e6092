// MailFileCheck: reads a mail file with the programs' own reader, prints what
// the mail client would be given, and one line per finding in the form
// compilers use, FILE:LINE: warning: TEXT (or note:), each saying what the
// programs would do with the file and what to change.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mailfile/mail_file.h"
#include "platform/desktop.h"
#include "platform/exit_codes.h"

namespace check {

// The programs' own codes where they mean the same: the mail file could not
// be read; the path names no mail file, as the programs decide it.
inline constexpr int kExitUnreadable = platform::kExitMailFileUnreadable;
inline constexpr int kExitNoMailFile = platform::kExitNoMailFile;
inline constexpr int kExitClean = 0;     // no warning (notes alone leave it)
inline constexpr int kExitWarnings = 3;  // at least one warning
inline constexpr int kExitUsage = 4;     // a command line it does not understand

enum class Severity { Warning, Note };

struct Finding {
  std::size_t line;  // from 1, as an editor counts lines: CR, LF and CR LF each end one
  Severity severity;
  std::u16string text;
  std::size_t repeats = 1;  // the lines it stands for: more than one where a finding repeats
};

// Why the programs' lookup finds no normal file, in a few words, and what to
// do: "it is a folder: name a file in it".
std::u16string NoFileText(platform::NoFile reason);

// An automation class as the registry has it: its class ID, and the program
// (or, in process, the DLL) that serves it.
struct AutomationClassHere {
  std::u16string classId{};
  std::u16string server{};
  bool inProcess = false;
};

// What decides where each program's hand-off goes on this computer: its
// mail client's automation class, else the default mail client, else the
// new Outlook.
struct MailClientsHere {
  std::optional<AutomationClassHere> notes{};    // Notes.NotesSession
  std::optional<AutomationClassHere> outlook{};  // Outlook.Application
  std::optional<platform::DefaultMailClient> defaultMailClient{};
  std::optional<std::u16string> newOutlook{};  // olk.exe
  unsigned bits = 64;                          // of this build, as of the programs beside it
};

// One line per program: where its hand-off would go here, and why.
std::u16string ClientsReport(const MailClientsHere& clients);

// What the check needs of the system: the programs' own services (the
// reader's lookup, file and ANSI decoding; the composers' attachment lookup)
// and a few of its own.
class System {
 public:
  virtual ~System() = default;
  virtual platform::MailFileAccess& Files() = 0;
  // The code page Files() decodes ANSI files in, from then on; false when
  // there is no such code page here.
  virtual bool SelectCodePage(unsigned codePage) = 0;
  virtual unsigned CodePage() = 0;
  // The attachment's lookup as the composers make it; null where the check
  // cannot look a file up as the programs do (it can only on Windows).
  virtual platform::AttachmentLookup* Attachments() = 0;
  // Why the programs' lookup finds no normal file at path, and what to do
  // (NoFileText, or the system's own words).
  virtual std::u16string WhyNoFile(std::u16string_view path) = 0;
  // Appends bytes decoded in another code page (the console's, say) to text;
  // false, and text as it was, where there is no such code page.
  virtual bool AppendDecodedIn(unsigned /*codePage*/, std::u16string& /*text*/, std::string_view /*bytes*/) {
    return false;
  }
  // The mail files an argument names. Only on Windows does the program
  // expand * and ? itself; elsewhere the shell has done it.
  virtual std::vector<std::u16string> ExpandArgument(std::u16string_view argument) {
    return {std::u16string(argument)};
  }
  // The folder relative paths are resolved against here.
  virtual std::u16string CurrentFolder() = 0;
  // Where the programs' hand-offs would go; nothing where the check cannot
  // look (it can only on Windows).
  virtual std::optional<MailClientsHere> MailClients() { return std::nullopt; }
  virtual void WriteOutput(std::u16string_view text) = 0;
  virtual void WriteError(std::u16string_view text) = 0;
};

struct Outcome {
  std::optional<mailfile::MailFields> fields;  // what the programs hand over, once read
  std::vector<Finding> findings;               // in line order, a finding that repeats given once for the rest
  std::size_t warnings = 0;                    // every line's, also those a repeated finding stands for
  std::size_t notes = 0;
  std::u16string output;  // the report, then the findings
  std::u16string error;   // why there is no report
  int exitCode = kExitClean;
};

// Checks the mail file at path, which the report and the findings name as it
// is given.
Outcome CheckMailFile(System& system, const std::u16string& path);

// The whole program: MailFileCheck [--codepage N] MAILFILE..., --clients or --help.
// Gives the exit code, of the worst file when there are several.
int RunCheck(std::span<const std::u16string> arguments, System& system);

}  // namespace check

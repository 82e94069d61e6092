// MailFileCheck's command line: its options, its files, its exit code.
#include "check/mail_file_check.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "check/report_text.h"
#include "platform/failure.h"

namespace check {
namespace {

using platform::DecimalDigits;

constexpr std::u16string_view kUsage =
    u"Usage: MailFileCheck [--codepage N] MAILFILE...\n"
    u"       MailFileCheck --clients\n"
    u"\n"
    u"Reads each MAILFILE as Quorvel and Zembrik read it, shows what the mail\n"
    u"client would be given, then one line per finding, counting lines as\n"
    u"editors do; a finding on many lines is given for the first three, then\n"
    u"once with the count:\n"
    u"  MAILFILE:LINE: warning: TEXT  what the programs would drop or change\n"
    u"                                without a word, and what to do\n"
    u"  MAILFILE:LINE: note: TEXT     what to know\n"
    u"\n"
    u"  --codepage N  read ANSI files (no byte-order mark, not all UTF-8) in\n"
    u"                code page N (default: the ANSI code page the programs\n"
    u"                use; 1252 where the system has none)\n"
    u"  --clients     tell, for each program, where a hand-off would go on this\n"
    u"                computer (Windows only): its mail client's automation\n"
    u"                class, else the default mail client through Simple MAPI,\n"
    u"                else the new Outlook\n"
    u"  --help        show this text\n"
    u"\n"
    u"Exit codes: 0 no warning, 1 the file could not be read, 2 MAILFILE names\n"
    u"no mail file, 3 at least one warning, 4 a command line not understood.\n"
    u"With several files, the highest code of any file: 3 before 2 before 1.\n";

// Writes the problem and the usage text to the error stream, and returns kExitUsage, which the
// usage text gives as 4. Callers return that value directly.
int UsageError(System& system, std::u16string_view problem) {
  system.WriteError(u"MailFileCheck: " + std::u16string(problem) + u"\n\n" + std::u16string(kUsage));
  return kExitUsage;
}

// A code page number: digits only, 1 to 65535.
std::optional<unsigned> CodePageNumber(std::u16string_view text) {
  // Five digits give at most 99999, so the size check also keeps number from overflowing. "1252"
  // gives 1252, while "0", "70000" and "12a" are refused.
  if (text.empty() || text.size() > 5) return std::nullopt;
  unsigned number = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    number = number * 10 + (c - u'0');
  }
  if (number == 0 || number > 65535) return std::nullopt;
  return number;
}

int RunArguments(std::span<const std::u16string> arguments, System& system) {
  std::vector<std::u16string> paths;
  bool optionsEnd = false;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const std::u16string& argument = arguments[at];
    // Arguments are read in order, so --help or --clients ends the run at once, and files named
    // before them are never checked.
    if (!optionsEnd && (argument == u"--help" || argument == u"-h" || argument == u"/?")) {
      system.WriteOutput(kUsage);
      return kExitClean;
    }
    if (!optionsEnd && (argument == u"--clients" || argument == u"/clients")) {
      const std::optional<MailClientsHere> clients = system.MailClients();
      if (!clients) return UsageError(system, u"--clients looks at Windows' registry, which this build has not");
      system.WriteOutput(ClientsReport(*clients));
      return kExitClean;
    }
    if (!optionsEnd && argument == u"--codepage") {
      // The number is the next argument, which the ++at consumes, so "--codepage 850 a.txt" checks
      // a.txt in 850. A --codepage at the end is an error.
      if (++at == arguments.size()) return UsageError(system, u"--codepage wants a number");
      const std::optional<unsigned> codePage = CodePageNumber(arguments[at]);
      // A well-formed number is still refused when the system cannot select that code page, with
      // the same message.
      if (!codePage || !system.SelectCodePage(*codePage)) {
        return UsageError(system, u"no code page " + Quoted(arguments[at]) + u" here");
      }
    } else if (!optionsEnd && argument == u"--") {
      // After "--", every argument is a path, even "--help" or "-x".
      optionsEnd = true;
    } else if (!optionsEnd && argument.size() > 1 && argument.front() == u'-') {
      return UsageError(system, u"unknown option " + Quoted(argument));
    } else {
      // Every path the expansion returns is checked, in the order returned.
      for (std::u16string& path : system.ExpandArgument(argument)) paths.push_back(std::move(path));
    }
  }
  // Also reached when every argument was an option that selects a code page.
  if (paths.empty()) return UsageError(system, u"which mail file?");
  // The exit codes rise with what a job must know: 3 (warnings) before 2 (no
  // mail file) before 1 (not read), so that "1 or more" means any file that
  // is not clean.
  int exitCode = kExitClean;
  std::size_t warnings = 0;
  std::size_t notes = 0;
  std::size_t unreadable = 0;
  std::size_t noMailFile = 0;
  for (const std::u16string& path : paths) {
    // Comparing addresses finds the first element even when two paths are equal, so each later
    // report is set apart by a blank line.
    if (&path != &paths.front()) system.WriteOutput(u"\n");
    const Outcome outcome = CheckMailFile(system, path);
    if (!outcome.output.empty()) system.WriteOutput(outcome.output);
    if (!outcome.error.empty()) system.WriteError(outcome.error);
    // Taking the maximum ranks the codes as the usage text states. A clean file (0), an unreadable
    // one (1) and one with warnings (3) give 3.
    exitCode = std::max(exitCode, outcome.exitCode);
    warnings += outcome.warnings;
    notes += outcome.notes;
    // These counts look only at each file's exit code, so a file with warnings is not counted
    // here.
    unreadable += outcome.exitCode == kExitUnreadable ? 1 : 0;
    noMailFile += outcome.exitCode == kExitNoMailFile ? 1 : 0;
  }
  // Totals are printed only for more than one file; a single file's report stands alone.
  if (paths.size() > 1) {
    std::u16string totals = u"MailFileCheck: " + Counted(paths.size(), u"file") + u", " +
                            Counted(warnings, u"warning") + u", " + Counted(notes, u"note");
    if (unreadable > 0) totals += u"; " + DecimalDigits(unreadable) + u" could not be read";
    if (noMailFile > 0) totals += u"; " + DecimalDigits(noMailFile) + u" named no mail file";
    system.WriteOutput(totals + u"\n");
  }
  return exitCode;
}

}  // namespace

int RunCheck(std::span<const std::u16string> arguments, System& system) {
  try {
    return RunArguments(arguments, system);
  } catch (...) {
    // Out of memory, say, in the report of a huge file.
    system.WriteError(u"MailFileCheck: " + platform::GeneralErrorText(platform::CurrentFailure()) + u"\n");
    // Any exception escaping the run, after whatever was already written, ends with the same code
    // as an unreadable file.
    return kExitUnreadable;
  }
}

}  // namespace check

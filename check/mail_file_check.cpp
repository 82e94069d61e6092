/*
 * Builds MailFileCheck's result for one mail file. ReadWithFindings reads the file as the programs
 * do, JudgeAttachment judges each attachment, and the two sets of findings are merged in line
 * order. A read that throws gives only an error text and kExitUnreadable. A path that names no
 * mail file gives kExitNoMailFile and the system's reason. Otherwise the output lists the values
 * handed off, then one FILE:LINE line per finding, then the counts, and the exit code is
 * kExitWarnings when any warning was counted.
 */
#include "check/mail_file_check.h"

#include <algorithm>

#include "check/attachment_verdict.h"
#include "check/line_findings.h"
#include "check/report_text.h"
#include "platform/failure.h"

namespace check {
namespace {

using mailfile::Encoding;
using platform::DecimalDigits;

// At most this many body lines are quoted in the report; the rest are summed up in one line.
constexpr std::size_t kBodyLinesShown = 5;

// Only ANSI needs the code page: Ansi with 1252 gives "ANSI, code page 1252". Any encoding the
// switch does not list also falls through to the ANSI text.
std::u16string EncodingText(Encoding encoding, unsigned codePage) {
  switch (encoding) {
    case Encoding::Utf8:
      return u"UTF-8, after its byte-order mark";
    case Encoding::Utf8WithoutMark:
      return u"UTF-8, without byte-order mark";
    case Encoding::Utf16LittleEndian:
      return u"UTF-16 LE, after its byte-order mark";
    case Encoding::Utf16BigEndian:
      return u"UTF-16 BE, after its byte-order mark";
    case Encoding::Ansi:
      break;
  }
  return u"ANSI, code page " + DecimalDigits(codePage);
}

// An empty value shows as (none), not as a pair of empty quotes.
std::u16string ValueText(const std::u16string& value) { return value.empty() ? u"(none)" : Quoted(value); }

// lines: the body's lines, each of which ends in CR.
std::u16string BodyText(std::u16string_view body, std::size_t lines) {
  // No lines gives a single (none) line, so in either branch the Body row ends in a newline.
  if (lines == 0) return u"(none)\n";
  // The counts cover the whole body, CRs included: the lines "Hi\r" and "\r" give "2 lines, 4
  // characters".
  std::u16string text = Counted(lines, u"line") + u", " + Counted(body.size(), u"character") + u"\n";
  std::size_t shown = 0;
  for (; shown < kBodyLinesShown && shown < lines; ++shown) {
    const std::size_t end = body.find(u'\r');
    const std::u16string line = Shown(body.substr(0, end));
    // An empty line shows as the bar alone, with no blank after it. The 12 spaces put the bar
    // under the values, past the 12-character row labels such as "Body        ".
    text += (line.empty() ? u"            |" : u"            | " + line) + u"\n";
    body.remove_prefix(end + 1);
  }
  // A body of 7 lines shows 5 of them and then "... 2 more lines".
  if (shown < lines) text += u"            ... " + Counted(lines - shown, u"more line") + u"\n";
  return text;
}

}  // namespace

// Each case names the reason and then, after a colon, what to change. CheckMailFile puts the text
// after the exit code in its error line when a system's WhyNoFile returns it.
std::u16string NoFileText(platform::NoFile reason) {
  using platform::NoFile;
  switch (reason) {
    case NoFile::Missing:
      return u"there is no such file (yet): write it before the mail file, and check its name";
    case NoFile::Folder:
      return u"it is a folder: name a file in it";
    case NoFile::Hidden:
      return u"it is a hidden file, which the programs skip: clear its Hidden attribute";
    case NoFile::SystemFile:
      return u"it is a system file, which the programs skip: clear its System attribute";
    case NoFile::Device:
      return u"it names a device (such as NUL, CON or COM1), not a file: rename the file";
    case NoFile::Pattern:
      return u"* and ? match no normal file here: write the file's exact name";
    case NoFile::BadName:
      return u"no file can have this name: check its characters";
    case NoFile::NoFolder:
      return u"a folder on its path does not exist: check the path";
    case NoFile::NoDrive:
      return u"its drive does not exist here: use a drive the job's user has (a mapped drive may be missing in a "
             u"scheduled task), or a \\\\server\\share path";
    case NoFile::NoServer:
      return u"its server does not exist or does not answer: check the name and the network";
    case NoFile::NoShare:
      return u"its server has no such share: check the share's name";
  }
  // Reached only for a reason value the switch does not list.
  return u"the lookup finds no normal file there";
}

Outcome CheckMailFile(System& system, const std::u16string& path) {
  Outcome outcome;
  LineReading reading;
  // An exception of any type from the reader counts as an unreadable file. Its text comes from the
  // current exception through CurrentFailure.
  try {
    reading = ReadWithFindings(system, path);
  } catch (...) {
    outcome.error = u"MailFileCheck: " + Quoted(path) + u" cannot be read: the programs show \"" +
                    platform::GeneralErrorText(platform::CurrentFailure()) + u"\" and end with exit code " +
                    DecimalDigits(kExitUnreadable) + u".\n";
    outcome.exitCode = kExitUnreadable;
    return outcome;
  }
  outcome.fields = std::move(reading.fields);
  // No fields without an exception means the lookup found no normal file, so the system is asked
  // why.
  if (!outcome.fields) {
    outcome.error = u"MailFileCheck: " + Quoted(path) +
                    u" names no mail file, and the programs would end at once "
                    u"with exit code " +
                    DecimalDigits(kExitNoMailFile) + u": " + system.WhyNoFile(path) + u".\n";
    outcome.exitCode = kExitNoMailFile;
    return outcome;
  }
  const mailfile::MailFields& fields = *outcome.fields;
  outcome.findings = std::move(reading.findings);
  // Attachment findings are gathered apart. Each attachment is judged with the line its path came
  // from, taken from attachmentLines at the same index.
  FindingList attachmentFindings;
  std::vector<std::u16string> attachmentsShown;
  for (std::size_t at = 0; at < fields.attachments.size(); ++at) {
    attachmentsShown.push_back(
        JudgeAttachment(system, fields.attachments[at], reading.attachmentLines[at], attachmentFindings));
  }
  for (Finding& finding : attachmentFindings.Take()) outcome.findings.push_back(std::move(finding));
  // The sort is stable, so findings on the same line keep the order they were found in. On a
  // shared line the reader's findings therefore come before the attachments'.
  std::stable_sort(outcome.findings.begin(), outcome.findings.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });

  std::u16string& out = outcome.output;
  out = u"Mail file   " + path + u"\n";
  out += u"Read as     " + EncodingText(reading.encoding, system.CodePage()) + u"\n";
  out += u"Address     " + ValueText(fields.address) + u"\n";
  // Copies are shown where the file has their sections, so that the report of a file without them stays as it was.
  if (reading.sections.contains(mailfile::Section::Copy)) out += u"Cc          " + ValueText(fields.copyTo) + u"\n";
  if (reading.sections.contains(mailfile::Section::BlindCopy)) {
    out += u"Bcc         " + ValueText(fields.blindCopyTo) + u"\n";
  }
  out += u"Subject     " + ValueText(fields.subject) + u"\n";
  out += u"Body        " + BodyText(fields.body, reading.bodyLines);
  if (fields.attachments.empty()) out += u"Attachment  (none)\n";
  // Each attachment shows its quoted path, then JudgeAttachment's text for it on an indented line.
  for (std::size_t at = 0; at < fields.attachments.size(); ++at) {
    out += u"Attachment  " + Quoted(fields.attachments[at]) + u"\n            " + attachmentsShown[at] + u"\n";
  }
  out += u"\n";
  for (const Finding& finding : outcome.findings) {
    const bool warning = finding.severity == Severity::Warning;
    (warning ? outcome.warnings : outcome.notes) += finding.repeats;
    out += path + u":" + DecimalDigits(finding.line) + (warning ? u": warning: " : u": note: ") + finding.text + u"\n";
  }
  out += u"MailFileCheck: " + Counted(outcome.warnings, u"warning") + u", " + Counted(outcome.notes, u"note") + u"\n";
  outcome.exitCode = outcome.warnings > 0 ? kExitWarnings : kExitClean;
  return outcome;
}

}  // namespace check

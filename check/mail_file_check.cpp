#include "check/mail_file_check.h"

#include <algorithm>

#include "check/attachment_verdict.h"
#include "check/line_findings.h"
#include "check/report_text.h"
#include "mailfile/unicode_text.h"
#include "platform/failure.h"

namespace check {
namespace {

using mailfile::Encoding;
using platform::DecimalDigits;

constexpr std::size_t kBodyLinesShown = 5;

std::u16string EncodingText(Encoding encoding, unsigned codePage) {
  switch (encoding) {
    case Encoding::Utf8:
      return u"UTF-8, after its byte-order mark";
    case Encoding::Utf16LittleEndian:
      return u"UTF-16 LE, after its byte-order mark";
    case Encoding::Ansi:
      break;
  }
  return u"ANSI, code page " + DecimalDigits(codePage);
}

std::u16string ValueText(const std::u16string& value) { return value.empty() ? u"(none)" : Quoted(value); }

// lines: the body's lines, each of which ends in CR.
std::u16string BodyText(std::u16string_view body, std::size_t lines) {
  if (lines == 0) return u"(none)\n";
  std::u16string text = Counted(lines, u"line") + u", " + Counted(body.size(), u"character") + u"\n";
  std::size_t shown = 0;
  for (; shown < kBodyLinesShown && shown < lines; ++shown) {
    const std::size_t end = body.find(u'\r');
    const std::u16string line = Shown(body.substr(0, end));
    text += (line.empty() ? u"            |" : u"            | " + line) + u"\n";
    body.remove_prefix(end + 1);
  }
  if (shown < lines) text += u"            ... " + Counted(lines - shown, u"more line") + u"\n";
  return text;
}

}  // namespace

Outcome CheckMailFile(System& system, const std::u16string& path) {
  Outcome outcome;
  LineReading reading;
  try {
    reading = ReadWithFindings(system, path);
  } catch (...) {
    outcome.error = u"MailFileCheck: " + Quoted(path) + u" cannot be read: the programs show \"" +
                    platform::GeneralErrorText(platform::CurrentFailure()) + u"\" and end with exit code 1.\n";
    outcome.exitCode = kExitUnreadable;
    return outcome;
  }
  outcome.fields = std::move(reading.fields);
  if (!outcome.fields) {
    outcome.error = u"MailFileCheck: " + Quoted(path) + u" names no mail file, and the programs would end at once "
                    u"with exit code 2: " + system.WhyNoFile(path) + u".\n";
    outcome.exitCode = kExitNoMailFile;
    return outcome;
  }
  const mailfile::MailFields& fields = *outcome.fields;
  outcome.findings = std::move(reading.findings);
  AttachmentVerdict attachment = JudgeAttachment(system, fields.attachment, reading.attachmentLine);
  outcome.findings.insert(outcome.findings.end(), attachment.findings.begin(), attachment.findings.end());
  std::stable_sort(outcome.findings.begin(), outcome.findings.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });

  std::u16string& out = outcome.output;
  out = u"Mail file   " + path + u"\n";
  out += u"Read as     " + EncodingText(reading.encoding, system.CodePage()) + u"\n";
  out += u"Address     " + ValueText(fields.address) + u"\n";
  out += u"Subject     " + ValueText(fields.subject) + u"\n";
  out += u"Body        " + BodyText(fields.body, reading.bodyLines);
  out += u"Attachment  " + ValueText(fields.attachment) + u"\n";
  if (!attachment.shown.empty()) out += u"            " + attachment.shown + u"\n";
  out += u"\n";
  std::size_t warnings = 0;
  for (const Finding& finding : outcome.findings) {
    const bool warning = finding.severity == Severity::Warning;
    warnings += warning ? 1 : 0;
    out += path + u":" + DecimalDigits(finding.line) + (warning ? u": warning: " : u": note: ") + finding.text + u"\n";
  }
  out += u"MailFileCheck: " + Counted(warnings, u"warning") + u", " +
         Counted(outcome.findings.size() - warnings, u"note") + u"\n";
  outcome.exitCode = warnings > 0 ? kExitWarnings : kExitClean;
  return outcome;
}

std::string Utf8Of(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    char32_t c = text[at];
    if (c >= 0xD800 && c <= 0xDBFF && at + 1 < text.size() && text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++at] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = mailfile::kReplacementCharacter;
    }
    if (c < 0x80) {
      bytes += static_cast<char>(c);
    } else if (c < 0x800) {
      bytes += static_cast<char>(0xC0 | (c >> 6));
      bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      bytes += static_cast<char>(0xE0 | (c >> 12));
      bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      bytes += static_cast<char>(0xF0 | (c >> 18));
      bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return bytes;
}

}  // namespace check

// Mail files of every line-end kind, the bytes of the ANSI code page and the
// two Unicode encodings a byte-order mark announces, read by Zembrik and
// handed to the Outlook stand-in: what arrives is what the reader made of
// the bytes.
#include "expectations.h"
#include "reference_reader.h"
#include "tables.h"

namespace e2e {
namespace {

struct MailFileCase {
  const wchar_t* name = L"";
  std::string bytes{};
  std::u16string address{};
  std::u16string subject{};
  std::u16string body{};
};

// Every byte from 0x80 to 0xFF, in one subject line.
std::string HighBytes() {
  std::string bytes;
  for (int byte = 0x80; byte <= 0xFF; ++byte) bytes += static_cast<char>(byte);
  return bytes;
}

std::vector<MailFileCase> MailFileCases() {
  return {
      {.name = L"cr_line_ends",
       .bytes = "[ADDRESS]\rA. Person\r[SUBJECT]\rHello\r[BODY]\rLine 1\r\rLine 3\r",
       .address = u"A. Person",
       .subject = u"Hello",
       .body = u"Line 1\r\rLine 3\r"},
      {.name = L"crlf_line_ends",
       .bytes = "[ADDRESS]\r\nA. Person\r\n[SUBJECT]\r\nHello\r\n[BODY]\r\nLine 1\r\n\r\nLine 3\r\n",
       .address = u"A. Person",
       .subject = u"Hello",
       .body = u"Line 1\r\rLine 3\r"},
      // In a file without CR, LF ends lines.
      {.name = L"lf_line_ends",
       .bytes = "[ADDRESS]\nA. Person\n[SUBJECT]\nHello\n[BODY]\nText\n",
       .address = u"A. Person",
       .subject = u"Hello",
       .body = u"Text\r"},
      // In a file with CR, a lone LF is an ordinary character.
      {.name = L"lone_lf_inside_body_line", .bytes = "[BODY]\r\nbefore\nafter\r\n", .body = u"before\nafter\r"},
      // CR CR LF: one line end, then an empty line.
      {.name = L"cr_cr_lf", .bytes = "[BODY]\r\r\nText\r\r\n", .body = u"\rText\r\r"},
      {.name = L"no_final_line_end",
       .bytes = "[SUBJECT]\r\nFirst\r\n[BODY]\r\nLast line",
       .subject = u"First",
       .body = u"Last line\r"},
      // A mark chooses the encoding and is no part of the first line.
      {.name = L"utf8_byte_order_mark",
       .bytes = "\xEF\xBB\xBF[ADDRESS]\r\nA. M\xC3\xBCller\r\n[SUBJECT]\r\nHello \xE2\x82\xAC\xFF\r\n",
       .address = u"A. M\u00FCller",
       .subject = u"Hello \u20AC\uFFFD"},
      // The last odd byte is a character that cannot be read.
      {.name = L"utf16_byte_order_mark",
       .bytes = oracles::Utf16Le(u"[ADDRESS]\r\nA. M\u00FCller\r\n[BODY]\r\n\u6CE8\u6587\r\n") + "x",
       .address = u"A. M\u00FCller",
       .body = u"\u6CE8\u6587\r\uFFFD\r"},
      {.name = L"windows1252_high_bytes",
       .bytes = "[SUBJECT]\r\n" + HighBytes() + "\r\n[BODY]\r\ncaf\xE9 \x80 5\r\n",
       .subject = oracles::FromWindows1252(HighBytes()),
       .body = u"caf\u00E9 \u20AC 5\r"},
      {.name = L"empty_file"},
      {.name = L"markers_in_other_case_and_blanks",
       .bytes = "[Body]\r\n[ADDRESS]\r\nA. Person\r\n \r\n[address]\r\n[SUBJECT] \r\n",
       .address = u"[SUBJECT] "},
  };
}

void MailFileTest(const MailFileCase& test) {
  const CaseFiles files(std::wstring(L"mailfile.") + test.name);
  const Result result = Run(files, Client::Outlook, test.bytes);
  SCOPED_TRACE(JournalText(result));
  ExpectHandOff(result, OutlookTable({.subject = test.subject, .address = test.address, .body = test.body}));
}

const bool registered = AddRows(L"mailfile.", MailFileCases(), MailFileTest);

}  // namespace
}  // namespace e2e

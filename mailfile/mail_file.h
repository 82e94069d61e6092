// The mail file: four sections of plain text, read into MailFields and
// handed to the program's composer.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop.h"
#include "platform/failure_report.h"

namespace mailfile {

// What one mail file gives. A section the file does not give, or gives
// only empty lines, leaves its value empty.
struct MailFields {
  std::u16string address{};
  std::u16string copyTo{};       // the copy recipients
  std::u16string blindCopyTo{};  // the blind-copy recipients
  std::u16string subject{};
  std::u16string body{};                      // each line followed by one CR
  std::vector<std::u16string> attachments{};  // in file order, each path once
};

// What the reader hands the values to, once at the end of a successful read:
// the program's composer with its desktop.
using HandOffTo = std::function<platform::HandOff(const MailFields& fields)>;

// Reads the mail file at path and hands its values to handOff, the file
// closed by then, giving how that hand-off ended. A path that is empty or
// names no normal file returns quietly with nothing. A file that passes the
// lookup but cannot be opened or read throws platform::Failure, with the file
// closed and nothing handed off.
//
// A file that starts with the UTF-8 byte-order mark is read as UTF-8, one
// that starts with FF FE as UTF-16 little-endian, one that starts with FE FF
// as UTF-16 big-endian. A file without a mark is read as UTF-8 when all its
// bytes are well-formed UTF-8 and one of them at least is above 0x7F; any
// other in the system's ANSI code page. In a text that holds a CR, CR or
// CR LF ends a line and a lone LF is a character of its line; in one without,
// LF ends a line.
std::optional<platform::HandOff> ReadMailFile(platform::MailFileAccess& files, const std::u16string& path,
                                              const HandOffTo& handOff);

// What the reader does with each line, for a tool that explains a mail file
// rather than hands it off (MailFileCheck).
enum class Encoding { Ansi, Utf8WithoutMark, Utf8, Utf16LittleEndian, Utf16BigEndian };
// What ends a line: CR (or CR LF), LF in a text without CR, or nothing for a
// last line without line end.
enum class LineEnd { None, CarriageReturn, LineFeed };
enum class Section { None, Address, Copy, BlindCopy, Subject, Body, Attachment };

// What the content lines of a section make of its value.
enum class Collects {
  LastLine,  // each non-empty line replaces the value
  Lines,     // every line, empty ones too, is appended with a CR
  EachLine,  // each non-empty line is one more value, unless written before
};

// The mail file's sections: the one list the reader, MailFileCheck and the
// guide's tests go by.
struct SectionRule {
  Section section;
  std::u16string_view marker;  // the whole line, exactly so
  std::u16string_view name;    // what it holds, as a sentence names it
  Collects collects;
  std::u16string MailFields::*value = nullptr;  // LastLine: the value it replaces
};

inline constexpr SectionRule kSectionRules[] = {
    {Section::Address, u"[ADDRESS]", u"address", Collects::LastLine, &MailFields::address},
    {Section::Copy, u"[CC]", u"Cc", Collects::LastLine, &MailFields::copyTo},
    {Section::BlindCopy, u"[BCC]", u"Bcc", Collects::LastLine, &MailFields::blindCopyTo},
    {Section::Subject, u"[SUBJECT]", u"subject", Collects::LastLine, &MailFields::subject},
    {Section::Body, u"[BODY]", u"body", Collects::Lines},
    {Section::Attachment, u"[ATTACHMENT]", u"attachment", Collects::EachLine},
};

// The rule of a section other than Section::None.
const SectionRule& RuleOf(Section section);
// A section's marker, the whole line exactly so; "" for Section::None.
std::u16string_view MarkerOf(Section section);
// What a section holds, as a sentence names it: "address"; "" for Section::None.
std::u16string_view NameOf(Section section);
// The section a marker line starts, or Section::None for any other line.
Section MarkedSection(std::u16string_view line);

// What the section rules made of a line.
enum class LineUse {
  Marker,    // it starts its section
  Ignored,   // text above the first marker
  Value,     // it replaced the value of its section, or added an attachment
  Repeated,  // an attachment path written before: attached once
  Empty,     // an empty line outside the body: the value stays
  Body,      // a line of the body
};

struct ReadLine {
  std::u16string_view text;  // decoded, its line end taken off
  // Its bytes as the file holds them, in the 8-bit encodings (ANSI and UTF-8);
  // empty in UTF-16.
  std::string_view bytes;
  LineEnd end = LineEnd::None;
  Section section = Section::None;  // the section it is in; a marker's, the one it starts
  LineUse use = LineUse::Ignored;
};

class ReadingEvents {
 public:
  virtual ~ReadingEvents() = default;
  // Before the first line of a pass over the file. A second call starts the
  // file over: a byte past the first 64 KiB contradicted the form they
  // presumed, and nothing the lines of the first pass said holds.
  virtual void EncodingChosen(Encoding encoding) = 0;
  // Each line in file order; the views last until the call returns.
  virtual void Line(const ReadLine& line) = 0;
};

// Reads the mail file at path exactly as ReadMailFile does, telling events
// about every line, and gives the values it would hand off; nothing for a
// path that names no mail file. Fails as ReadMailFile does.
std::optional<MailFields> ReadMailFileLines(platform::MailFileAccess& files, const std::u16string& path,
                                            ReadingEvents& events);

}  // namespace mailfile

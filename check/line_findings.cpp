#include "check/line_findings.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "check/report_text.h"
#include "mailfile/unicode_text.h"
#include "platform/failure.h"

namespace check {
namespace {

using mailfile::Encoding;
using mailfile::LineUse;
using mailfile::ReadLine;
using mailfile::Section;
using platform::DecimalDigits;

// Indexed by Section.
constexpr std::array<std::u16string_view, 5> kSectionNames = {u"", u"address", u"subject", u"body", u"attachment"};

constexpr std::size_t IndexOf(Section section) { return static_cast<std::size_t>(section); }

// How many bytes at the start of an ANSI file are looked at for UTF-16 text.
constexpr std::size_t kUtf16Sample = 4096;

// What an ANSI code page gives for a byte it does not define: a C1 control
// character (Windows' tables) or U+FFFD.
bool IsUnreadable(char16_t c) {
  return static_cast<char16_t>(c - 0x80) < 0x20 || c == mailfile::kReplacementCharacter;
}

// The marker a line would be but for letter case and blanks or tabs around it.
Section LookAlike(std::u16string_view text) {
  if (text.size() > 64) return Section::None;
  const std::size_t start = text.find_first_not_of(u" \t");
  if (start == std::u16string_view::npos) return Section::None;
  const std::u16string_view trimmed = text.substr(start, text.find_last_not_of(u" \t") - start + 1);
  if (trimmed.size() < 6 || trimmed.size() > 12 || trimmed.front() != u'[') return Section::None;
  std::u16string upper(trimmed);
  for (char16_t& c : upper) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return mailfile::MarkedSection(upper);
}

// The blank-delimited word of bytes around the byte at `at`, at most 40 bytes.
std::string_view WordAround(std::string_view bytes, std::size_t at) {
  std::size_t start = at;
  const auto inWord = [](char byte) { return byte != ' ' && byte != '\t' && byte != '\n'; };
  while (start > 0 && at - start < 20 && inWord(bytes[start - 1])) --start;
  std::size_t end = at;
  while (end < bytes.size() && end - start < 40 && inWord(bytes[end])) ++end;
  return bytes.substr(start, end - start);
}

class Inspector final : public mailfile::ReadingEvents {
 public:
  explicit Inspector(System& system) : system_(system) {}

  void EncodingChosen(Encoding encoding) override { encoding_ = encoding; }

  void Line(const ReadLine& line) override {
    const std::size_t first = nextLine_;
    // One pass over the text, without branches: its LFs, and whether it holds
    // a character that an ANSI code page gives for a byte it does not define.
    std::size_t lineFeeds = 0;
    bool unreadable = false;
    for (const char16_t c : line.text) {
      lineFeeds += c == u'\n' ? 1 : 0;
      unreadable |= IsUnreadable(c);
    }
    nextLine_ += lineFeeds + (line.endsInCarriageReturn ? 1 : 0);
    carriageReturn_ = carriageReturn_ || line.endsInCarriageReturn;
    ++lines_;
    if (lineFeeds > 0 && carriageReturn_) {
      Warn(first, u"lines " + DecimalDigits(first) + u" to " + DecimalDigits(first + lineFeeds) +
                      u" are one line to the programs, as an LF without CR ends no line: a marker among them is "
                      u"not found, and the LF stays in the text. End every line with CR LF.");
    }
    if (encoding_ == Encoding::Ansi) AnsiLine(first, line, unreadable);
    bodyLines_ += line.use == LineUse::Body ? 1 : 0;
    SectionRules(first, line);
  }

  Encoding ChosenEncoding() const { return encoding_; }
  std::size_t BodyLines() const { return bodyLines_; }
  std::size_t ValueLine(Section section) const { return values_[IndexOf(section)].line; }

  // The findings of the whole file, once it is read, in the order found.
  std::vector<Finding> Findings(const mailfile::MailFields& fields) {
    if (!anyMarker_) {
      // Each of these leaves the file without a marker; the rest follows from it.
      if (std::optional<std::u16string> cause = WholeFileCause()) {
        return {Finding{1, Severity::Warning, *cause}};
      }
    }
    if (!Utf8Found()) {
      for (const Unreadable& unreadable : unreadable_) Warn(unreadable.line, UnreadableText(unreadable));
    }
    if (!anyMarker_) {
      Warn(1, u"no line is a marker ([ADDRESS], [SUBJECT], [BODY] or [ATTACHMENT], exactly so, alone on its line): "
              u"the message opens empty.");
    } else {
      if (fields.address.empty()) {
        const std::size_t marker = markerLine_[IndexOf(Section::Address)];
        Warn(marker == 0 ? 1 : marker,
             std::u16string(marker == 0 ? u"no address: there is no [ADDRESS] section"
                                        : u"no address: the [ADDRESS] section holds no non-empty line") +
                 u", so the message opens with an empty To field for the user to fill in.");
      }
      ValueFindings(Section::Address, fields.address);
      ValueFindings(Section::Subject, fields.subject);
      ValueFindings(Section::Attachment, fields.attachment);
    }
    return std::move(findings_);
  }

 private:
  struct Value {
    std::size_t line = 0;
    std::u16string text;
  };
  struct Utf8Sample {
    std::size_t line;
    std::string word;
  };
  // The first character of a line that the code page does not define.
  struct Unreadable {
    std::size_t line;
    char16_t character;
    std::optional<unsigned char> byte;  // known where each byte is one character
  };

  void Warn(std::size_t line, std::u16string text) { findings_.push_back({line, Severity::Warning, std::move(text)}); }
  void Note(std::size_t line, std::u16string text) { findings_.push_back({line, Severity::Note, std::move(text)}); }

  std::u16string CodePageName() const { return u"code page " + DecimalDigits(system_.CodePage()); }

  void AnsiLine(std::size_t first, const ReadLine& line, bool unreadable) {
    const std::string_view bytes = line.bytes;
    if (lines_ == 1) bigEndianMark_ = bytes.starts_with("\xFE\xFF");
    if (sampled_ < kUtf16Sample) {
      const std::size_t taken = std::min(bytes.size(), kUtf16Sample - sampled_);
      nuls_ += static_cast<std::size_t>(std::count(bytes.data(), bytes.data() + taken, '\0'));
      sampled_ += taken;
    }
    if (!notUtf8_) ScanForUtf8(first, bytes);
    if (!unreadable) return;
    const std::size_t at = static_cast<std::size_t>(std::find_if(line.text.begin(), line.text.end(), IsUnreadable) -
                                                    line.text.begin());
    Unreadable& found = unreadable_.emplace_back(Unreadable{first, line.text[at], std::nullopt});
    if (line.text.size() == bytes.size()) found.byte = static_cast<unsigned char>(bytes[at]);
  }

  // Whether every non-ASCII byte so far belongs to a well-formed UTF-8
  // sequence; the first such word is kept as a sample.
  void ScanForUtf8(std::size_t first, std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
      if (static_cast<unsigned char>(bytes[at]) < 0x80) {
        ++at;
        continue;
      }
      const std::size_t length = mailfile::WellFormedUtf8Length(bytes, at);
      if (length == 0) {
        notUtf8_ = true;
        return;
      }
      if (!utf8Sample_) utf8Sample_ = Utf8Sample{first, std::string(WordAround(bytes, at))};
      at += length;
    }
  }

  void SectionRules(std::size_t first, const ReadLine& line) {
    const std::size_t section = IndexOf(line.section);
    if (line.use == LineUse::Marker) {
      anyMarker_ = true;
      if (markerLine_[section] == 0) {
        markerLine_[section] = first;
      } else {
        const std::u16string marker(mailfile::MarkerOf(line.section));
        const std::u16string name(kSectionNames[section]);
        Note(first, marker + u" again (first on line " + DecimalDigits(markerLine_[section]) +
                        u"): its lines still count; " +
                        (line.section == Section::Body
                             ? u"the body is every body line in file order."
                             : u"the " + name + u" is the last non-empty line of all " + marker + u" sections."));
      }
      return;
    }
    if (const Section alike = LookAlike(line.text); alike != Section::None) LookAlikeFound(first, line, alike);
    if (line.use == LineUse::Value) {
      Value& value = values_[section];
      if (value.line != 0) Warn(value.line, Dropped(line.section, value, first));
      value = Value{first, std::u16string(line.text)};
    }
  }

  void LookAlikeFound(std::size_t first, const ReadLine& line, Section alike) {
    const std::u16string_view marker = mailfile::MarkerOf(alike);
    const bool blanks = IsBlankOrTab(line.text.front()) || IsBlankOrTab(line.text.back());
    const bool letterCase = line.text.find(marker) == std::u16string_view::npos;
    std::u16string text = Quoted(line.text) + u" is no marker (" +
                          (letterCase && blanks ? u"letter case, and blanks or tabs around it"
                           : letterCase         ? u"letter case"
                                                : u"blanks or tabs around it") +
                          u"): ";
    const std::u16string name(kSectionNames[IndexOf(line.section)]);
    switch (line.section) {
      case Section::None:
        text += u"it is ignored, like all text above the first marker.";
        break;
      case Section::Body:
        text += u"it is a line of the body, and so are the lines after it up to the next marker.";
        break;
      case Section::Address:
      case Section::Subject:
      case Section::Attachment:
        text += u"it and the lines after it up to the next marker belong to the " + name +
                u" section above, whose last non-empty line becomes the " + name + u".";
        break;
    }
    Warn(first, text + u" Write " + std::u16string(marker) + u" exactly so, alone on its line.");
  }

  static std::u16string Dropped(Section section, const Value& dropped, std::size_t replacing) {
    const std::u16string name(kSectionNames[IndexOf(section)]);
    std::u16string text = name + u" line " + Quoted(dropped.text) + u" is dropped: line " + DecimalDigits(replacing) +
                          u" replaces it, as only the last non-empty line of the section counts. ";
    switch (section) {
      case Section::Address:
        return text + u"Put all recipients on one line, in the form the mail client accepts (for Outlook, "
                      u"separated by semicolons).";
      case Section::Attachment:
        return text + u"A message takes one attachment at most.";
      default:
        return text + u"Write the " + name + u" on one line.";
    }
  }

  void ValueFindings(Section section, const std::u16string& value) {
    if (value.empty()) return;
    const std::u16string name(kSectionNames[IndexOf(section)]);
    const std::size_t line = ValueLine(section);
    if (std::all_of(value.begin(), value.end(), IsBlankOrTab)) {
      Warn(line, u"the " + name + u" is only blanks or tabs (" + Quoted(value) + u"), and the mail client gets it so. "
                 u"Remove the line, or leave it empty: an empty line keeps the " + name + u" above it.");
      return;
    }
    if (section == Section::Attachment || !IsBlankOrTab(value.back())) return;
    const std::size_t kept = value.size() - value.find_last_not_of(u" \t") - 1;
    Warn(line, u"the " + name + u" ends in " + DecimalDigits(kept) +
                   (kept == 1 ? u" blank or tab" : u" blanks or tabs") + u", kept as written: the mail client gets " +
                   Quoted(value) + u". Remove them unless they are meant.");
  }

  // A cause that leaves the whole file without a marker, if there is one.
  std::optional<std::u16string> WholeFileCause() const {
    if (lines_ > 0 && !carriageReturn_) {
      return u"no line ends in CR: the programs end lines only at CR or CR LF, so the whole file is one line, no "
             u"marker is found and the message opens empty. Write CR LF line ends (Windows line ends; in Python, "
             u"newline=\"\\r\\n\").";
    }
    if (encoding_ != Encoding::Ansi) return std::nullopt;
    const std::u16string readAsAnsi = u"the programs read it as ANSI (" + CodePageName() +
                                      u"), find no marker, and the message opens empty. ";
    if (bigEndianMark_) {
      return u"the file starts with FE FF, the byte-order mark of UTF-16 big-endian, which the programs do not know: " +
             readAsAnsi + u"Save it as UTF-16 LE (\"Unicode\") or as UTF-8 with BOM.";
    }
    if (sampled_ >= 8 && nuls_ * 4 >= sampled_) {
      return DecimalDigits(nuls_) + u" of the first " + Counted(sampled_, u"byte") +
             u" are NUL: this looks like UTF-16 without a byte-order mark, and " + readAsAnsi +
             u"Save it with the mark (UTF-16 LE, \"Unicode\") or as UTF-8 with BOM.";
    }
    return std::nullopt;
  }

  // The UTF-8 finding, when the file's non-ASCII bytes are all UTF-8 and
  // would arrive as something else.
  bool Utf8Found() {
    if (encoding_ != Encoding::Ansi || notUtf8_ || !utf8Sample_) return false;
    std::u16string meant;
    mailfile::AppendUtf8(meant, utf8Sample_->word);
    std::u16string arriving;
    system_.Desktop().AppendDecodedAnsi(arriving, utf8Sample_->word);
    if (meant == arriving) return false;
    Warn(utf8Sample_->line, u"no byte-order mark, but the bytes are UTF-8: the programs read the file in " +
                                CodePageName() + u", so " + Quoted(meant) + u" arrives as " + Quoted(arriving) +
                                u". Save the file as UTF-8 with BOM (PowerShell 7: -Encoding utf8BOM; Python: "
                                u"encoding=\"utf-8-sig\"), or in " + CodePageName() + u".");
    return true;
  }

  std::u16string UnreadableText(const Unreadable& unreadable) const {
    const std::u16string what = unreadable.byte ? u"byte 0x" + Hex(*unreadable.byte, 2) : u"a byte sequence";
    const std::u16string arrives = unreadable.character == mailfile::kReplacementCharacter
                                       ? u"the replacement character U+FFFD"
                                       : u"the invisible control character U+" + Hex(unreadable.character, 4);
    return what + u" is not defined in " + CodePageName() + u": it arrives as " + arrives + u". Write the text in " +
           CodePageName() + u", or as UTF-8 with BOM.";
  }

  System& system_;
  Encoding encoding_ = Encoding::Ansi;
  std::vector<Finding> findings_;
  std::size_t nextLine_ = 1;
  std::size_t lines_ = 0;
  std::size_t bodyLines_ = 0;
  bool carriageReturn_ = false;
  bool anyMarker_ = false;
  std::array<std::size_t, 5> markerLine_{};  // the first line of each marker
  std::array<Value, 5> values_{};            // the line each value comes from
  // ANSI files only.
  bool bigEndianMark_ = false;
  std::size_t sampled_ = 0;
  std::size_t nuls_ = 0;
  bool notUtf8_ = false;
  std::optional<Utf8Sample> utf8Sample_;
  std::vector<Unreadable> unreadable_;
};

}  // namespace

LineReading ReadWithFindings(System& system, const std::u16string& path) {
  Inspector inspector(system);
  LineReading reading;
  reading.fields = mailfile::ReadMailFileLines(system.Desktop(), path, inspector);
  if (!reading.fields) return reading;
  reading.findings = inspector.Findings(*reading.fields);
  reading.encoding = inspector.ChosenEncoding();
  reading.bodyLines = inspector.BodyLines();
  reading.attachmentLine = inspector.ValueLine(Section::Attachment);
  return reading;
}

}  // namespace check

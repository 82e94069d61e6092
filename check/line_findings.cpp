#include "check/line_findings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>

#include "check/console_code_page.h"
#include "check/finding_list.h"
#include "check/report_text.h"
#include "mailfile/unicode_text.h"
#include "platform/failure.h"

namespace check {
namespace {

using mailfile::Collects;
using mailfile::Encoding;
using mailfile::LineEnd;
using mailfile::LineUse;
using mailfile::ReadLine;
using mailfile::Section;
using platform::DecimalDigits;

constexpr std::size_t IndexOf(Section section) { return static_cast<std::size_t>(section); }
// Section::None and every section of the rules.
constexpr std::size_t kSectionCount = std::size(mailfile::kSectionRules) + 1;

// The shortest and the longest marker, the bounds of a look-alike's length.
constexpr std::size_t kShortestMarker =
    std::ranges::min(mailfile::kSectionRules, {}, [](const auto& rule) { return rule.marker.size(); }).marker.size();
constexpr std::size_t kLongestMarker =
    std::ranges::max(mailfile::kSectionRules, {}, [](const auto& rule) { return rule.marker.size(); }).marker.size();

// How many bytes at the start of an ANSI file are looked at for UTF-16 text,
// and for UTF-8 text and bytes that are not UTF-8.
constexpr std::size_t kUtf16Sample = 4096;
constexpr std::size_t kUtf8Sample = 1 << 20;

constexpr char16_t kByteOrderMark = u'\uFEFF';
// The UTF-8 byte-order mark, as a file read in an ANSI code page holds it.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Whether a character may be one some finding on the line is about: a
// control character (TAB and LF too, whose findings are others), U+FEFF,
// U+FFFD, and a few more that the line's closer look passes over. Bitwise,
// so that the loop over a line's text runs without branches.
bool MayBeNotable(char16_t c) { return (c < 0x20) | (static_cast<char16_t>(c - 0x7F) <= 0x20) | (c >= 0xFEFF); }

// What stands for a byte or a sequence that the encoding does not define:
// U+FFFD, or in an ANSI code page also a C1 control character (Windows' tables).
bool IsUnreadable(char16_t c, Encoding encoding) {
  return c == mailfile::kReplacementCharacter || (encoding == Encoding::Ansi && static_cast<char16_t>(c - 0x80) < 0x20);
}

// A control character other than TAB; LF has a finding of its own.
bool IsControl(char16_t c) { return (c < 0x20 && c != u'\t' && c != u'\n') || (c >= 0x7F && c < 0xA0); }

// The first byte that belongs to no well-formed UTF-8 sequence.
std::optional<std::size_t> FirstNotUtf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    const std::size_t length = mailfile::WellFormedUtf8Length(bytes, at);
    if (length == 0) return at;
    at += length;
  }
  return std::nullopt;
}

// "a, b, and c", or with another last joint: "a, b or c".
std::u16string Listed(const std::vector<std::u16string_view>& items, std::u16string_view lastJoint = u", and ") {
  std::u16string text;
  for (std::size_t at = 0; at < items.size(); ++at) {
    if (at > 0) text += at + 1 == items.size() ? lastJoint : u", ";
    text += items[at];
  }
  return text;
}

// "[ADDRESS], [CC], ... or [ATTACHMENT]".
std::u16string EveryMarker() {
  std::vector<std::u16string_view> markers;
  for (const mailfile::SectionRule& rule : mailfile::kSectionRules) markers.push_back(rule.marker);
  return Listed(markers, u" or ");
}

// The text without its blanks and tabs.
std::u16string WithoutBlanks(std::u16string_view text) {
  std::u16string squeezed;
  for (const char16_t c : text) {
    if (!IsBlankOrTab(c)) squeezed += c;
  }
  return squeezed;
}

// The marker a line would be but for letter case and blanks or tabs around it
// or inside it, "[ Bcc]" (a byte-order mark before it is taken off first).
Section LookAlike(std::u16string_view text) {
  if (text.size() > 64) return Section::None;
  // Most lines are text: only one in brackets, blanks around it aside, is looked at closer.
  const std::size_t first = text.find_first_not_of(u" \t");
  if (first == std::u16string_view::npos || text[first] != u'[' || text[text.find_last_not_of(u" \t")] != u']') {
    return Section::None;
  }
  std::u16string upper = WithoutBlanks(text);
  if (upper.size() < kShortestMarker || upper.size() > kLongestMarker) return Section::None;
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

// Follows the reader line by line and keeps what each finding needs.
class Inspector final : public mailfile::ReadingEvents {
 public:
  explicit Inspector(System& system) : system_(system), consoleCodePage_(system) {}

  void EncodingChosen(Encoding encoding) override { encoding_ = encoding; }

  void Line(const ReadLine& line) override {
    const std::size_t first = nextLine_;
    // One pass over the text, without branches: its LFs, and whether it holds
    // a character that some finding is about.
    std::size_t lineFeeds = 0;
    bool notable = false;
    for (const char16_t c : line.text) {
      lineFeeds += c == u'\n' ? 1 : 0;
      notable |= MayBeNotable(c);
    }
    nextLine_ += lineFeeds + (line.end != LineEnd::None ? 1 : 0);
    carriageReturn_ = carriageReturn_ || line.end == LineEnd::CarriageReturn;
    lineFeedEnds_ = lineFeedEnds_ || line.end == LineEnd::LineFeed;
    if (lineFeeds > 0 && carriageReturn_) {
      findings_.Add(u"an LF without CR, which ends no line", first, Severity::Warning, [&] {
        return u"lines " + DecimalDigits(first) + u" to " + DecimalDigits(first + lineFeeds) +
               u" are one line to the programs, as an LF without CR ends no line: a marker among them is not found, "
               u"and the LF stays in the text. End every line with CR LF.";
      });
    }
    // The marker the line would be, after a byte-order mark at its start.
    const std::size_t markLength = MarkLength(line);
    const Section alike = LookAlike(line.text.substr(markLength));
    if (encoding_ == Encoding::Ansi) AnsiLine(first, line);
    if (notable || (encoding_ == Encoding::Ansi && line.bytes.find(kUtf8Mark) != std::string_view::npos)) {
      Characters(first, line, markLength > 0 && alike != Section::None);
    }
    bodyLines_ += line.use == LineUse::Body ? 1 : 0;
    Spacing(first, line);
    SectionRules(first, line, alike, markLength);
  }

  Encoding ChosenEncoding() const { return encoding_; }
  std::size_t BodyLines() const { return bodyLines_; }
  std::set<Section> Sections() const {
    std::set<Section> sections;
    for (const mailfile::SectionRule& rule : mailfile::kSectionRules) {
      if (markerLine_[IndexOf(rule.section)] != 0) sections.insert(rule.section);
    }
    return sections;
  }
  // The line each attachment comes from, in the order of the attachments.
  const std::vector<std::size_t>& AttachmentLines() const { return attachmentLines_; }

  // The findings of the whole file, once it is read, in the order found.
  std::vector<Finding> Findings(const mailfile::MailFields& fields) {
    HowRead();
    if (!anyMarker_) {
      // Each of these leaves the file without a marker; the rest follows from it.
      if (std::optional<std::u16string> cause = WholeFileCause()) {
        return {Finding{1, Severity::Warning, *cause}};
      }
    }
    // One cause, one finding: what the file's encoding explains is not
    // repeated byte by byte.
    if (!Utf8Found() && !ConsoleCodePageFound()) {
      for (const Unreadable& unreadable : unreadable_) {
        findings_.Add(u"a byte that arrives as another character", unreadable.line, Severity::Warning,
                      [&] { return UnreadableText(unreadable); });
      }
    }
    if (!anyMarker_) {
      Warn(1, u"no line is a marker (" + EveryMarker() + u", exactly so, alone on its line): the message opens empty.");
    } else {
      Missing(Section::Address, fields.address, u"an empty To field");
      Missing(Section::Subject, fields.subject, u"an empty subject");
      for (const mailfile::SectionRule& rule : mailfile::kSectionRules) {
        if (rule.collects == Collects::LastLine) ValueFindings(rule.section, fields.*rule.value);
      }
    }
    if (!textBeforeText_ && spacedLines_ >= 3 && bodyOpensEmpty_ != 0) {
      Warn(bodyOpensEmpty_,
           u"the body opens with an empty line, and every line of it is followed by an empty one: the file's lines "
           u"end in CR CR LF, as a writer gives them that turns each LF into CR LF, given text whose lines already end "
           u"in "
           u"CR LF (Python on Windows writing \"\\r\\n\" to a file opened in text mode). Write \"\\n\" there, or "
           u"open the file with newline=\"\".");
    }
    return findings_.Take();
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
  struct NotUtf8 {
    std::size_t line;
    unsigned char byte;
  };
  // The first character of a line that stands for what the encoding does not define.
  struct Unreadable {
    std::size_t line;
    char16_t character;
    std::optional<unsigned char> byte;  // known where each byte is one character, and in UTF-8
    std::u16string arrives;             // the word it is in, in UTF-8
  };

  void Warn(std::size_t line, std::u16string text) {
    findings_.Add(text, line, Severity::Warning, [&] { return std::move(text); });
  }
  void Note(std::size_t line, std::u16string text) {
    findings_.Add(text, line, Severity::Note, [&] { return std::move(text); });
  }

  std::u16string CodePageName() const { return u"code page " + DecimalDigits(system_.CodePage()); }

  void Missing(Section section, const std::u16string& value, std::u16string_view opensWith) {
    if (!value.empty()) return;
    const std::size_t marker = markerLine_[IndexOf(section)];
    const std::u16string name(mailfile::NameOf(section));
    const std::u16string markerText(mailfile::MarkerOf(section));
    Warn(marker == 0 ? 1 : marker, u"no " + name +
                                       (marker == 0 ? u": there is no " + markerText + u" section"
                                                    : u": the " + markerText + u" section holds no non-empty line") +
                                       u", so the message opens with " + std::u16string(opensWith) +
                                       u" for the user to fill in.");
  }

  void AnsiLine(std::size_t first, const ReadLine& line) {
    const std::string_view bytes = line.bytes;
    if (sampled_ < kUtf16Sample) {
      const std::size_t taken = std::min(bytes.size(), kUtf16Sample - sampled_);
      nuls_ += static_cast<std::size_t>(std::count(bytes.data(), bytes.data() + taken, '\0'));
      sampled_ += taken;
    }
    if ((!notUtf8_ || !utf8Sample_) && utf8Scanned_ < kUtf8Sample) {
      ScanForUtf8(first, bytes);
      utf8Scanned_ += bytes.size();
    }
    consoleCodePage_.Line(first, bytes);
  }

  // The characters of a line that arrive otherwise than the export meant: a
  // byte-order mark anywhere; in what reaches the message, a character that
  // stands for an undefined byte, and a control character.
  void Characters(std::size_t first, const ReadLine& line, bool markBeforeMarker) {
    const std::u16string_view text = line.text;
    if (!markBeforeMarker) MarkInside(first, line);
    if (line.use != LineUse::Value && line.use != LineUse::Body) return;
    const auto unreadable =
        std::find_if(text.begin(), text.end(), [&](char16_t c) { return IsUnreadable(c, encoding_); });
    if (unreadable != text.end()) {
      const std::size_t at = static_cast<std::size_t>(unreadable - text.begin());
      Unreadable& found = unreadable_.emplace_back(Unreadable{first, *unreadable, std::nullopt, u""});
      if (encoding_ == Encoding::Ansi && text.size() == line.bytes.size()) {
        found.byte = static_cast<unsigned char>(line.bytes[at]);
      } else if (encoding_ == Encoding::Utf8) {
        if (const std::optional<std::size_t> notUtf8 = FirstNotUtf8(line.bytes)) {
          found.byte = static_cast<unsigned char>(line.bytes[*notUtf8]);
          mailfile::AppendUtf8(found.arrives, WordAround(line.bytes, *notUtf8));
        }
      }
    }
    // An attachment line with a control character names no file: the attachment's verdict says so.
    const auto control =
        std::find_if(text.begin(), text.end(), [&](char16_t c) { return IsControl(c) && !IsUnreadable(c, encoding_); });
    if (control == text.end() || line.section == Section::Attachment) return;
    const std::u16string name(line.use == LineUse::Body ? u"body" : mailfile::NameOf(line.section));
    findings_.Add(u"a control character in the text", first, Severity::Warning, [&] {
      return u"the " + name + u" holds the control character " + Shown(std::u16string_view(&*control, 1)) +
             u", which the mail client gets as it is: invisible, or as a box. An end-of-file mark (Ctrl-Z, "
             u"<U+001A>) or a printer's code that came with the data: remove it.";
    });
  }

  // The length of the byte-order mark at the start of the line's text: after
  // the file's start it is none, but text of its own.
  static std::size_t MarkLength(const ReadLine& line) {
    if (line.text.starts_with(kByteOrderMark)) return 1;
    // Read in an ANSI code page, one character a byte.
    if (line.bytes.starts_with(kUtf8Mark) && line.text.size() == line.bytes.size()) return kUtf8Mark.size();
    return 0;
  }

  void MarkInside(std::size_t first, const ReadLine& line) {
    std::u16string arrives;
    if (line.text.find(kByteOrderMark) != std::u16string_view::npos) {
      arrives = u"an invisible character, <U+FEFF> here";
    } else if (line.bytes.find(kUtf8Mark) != std::string_view::npos) {
      std::u16string decoded;
      system_.Files().AppendDecodedAnsi(decoded, kUtf8Mark);
      arrives = Quoted(decoded);
    } else {
      return;
    }
    findings_.Add(u"a byte-order mark in the middle of the file", first, Severity::Warning, [&] {
      return u"a byte-order mark in the middle of the file, as where files were joined with copy /b: it is no part "
             u"of any marker and arrives as " +
             arrives + u". Join the files without their marks, or remove it.";
    });
  }

  // Whether the file's lines are spaced out by the CR CR LF pattern: every
  // non-empty line followed by an empty one, so that the body opens with one.
  void Spacing(std::size_t first, const ReadLine& line) {
    if (afterText_ && !line.text.empty()) textBeforeText_ = true;
    if (afterText_ && line.text.empty()) {
      ++spacedLines_;
      if (afterBodyMarker_ && bodyOpensEmpty_ == 0) bodyOpensEmpty_ = first;
    }
    afterText_ = !line.text.empty();
    afterBodyMarker_ = line.use == LineUse::Marker && line.section == Section::Body;
  }

  // The first byte that is not UTF-8, and the first word with a UTF-8
  // sequence of two bytes or more, wherever each of them is.
  void ScanForUtf8(std::size_t first, std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
      if (static_cast<unsigned char>(bytes[at]) < 0x80) {
        ++at;
        continue;
      }
      const std::size_t length = mailfile::WellFormedUtf8Length(bytes, at);
      if (length == 0) {
        if (!notUtf8_) notUtf8_ = NotUtf8{first, static_cast<unsigned char>(bytes[at])};
        if (utf8Sample_) return;
        ++at;
        continue;
      }
      if (!utf8Sample_) utf8Sample_ = Utf8Sample{first, std::string(WordAround(bytes, at))};
      if (notUtf8_) return;
      at += length;
    }
  }

  void SectionRules(std::size_t first, const ReadLine& line, Section alike, std::size_t markLength) {
    const std::size_t section = IndexOf(line.section);
    if (line.use == LineUse::Marker) {
      anyMarker_ = true;
      if (markerLine_[section] == 0) {
        markerLine_[section] = first;
      } else {
        const std::u16string marker(mailfile::MarkerOf(line.section));
        const std::u16string name(mailfile::NameOf(line.section));
        findings_.Add(u"a marker again", first, Severity::Note, [&] {
          return marker + u" again (first on line " + DecimalDigits(markerLine_[section]) +
                 u"): its lines still count; " + HowCollected(line.section) + u".";
        });
      }
      return;
    }
    if (alike != Section::None) LookAlikeFound(first, line, alike, markLength);
    if (line.use == LineUse::Repeated) {
      const std::u16string path(line.text);
      findings_.Add(u"an attachment written again", first, Severity::Note, [&] {
        return u"the attachment " + Quoted(path) + u" is written again (first on line " +
               DecimalDigits(attachmentFirstLines_.at(path)) + u"): it is attached once.";
      });
      return;
    }
    if (line.use == LineUse::Value && mailfile::RuleOf(line.section).collects == Collects::EachLine) {
      attachmentFirstLines_.emplace(line.text, first);
      attachmentLines_.push_back(first);
      return;
    }
    if (line.use == LineUse::Value) {
      Value& value = values_[section];
      if (value.line != 0) {
        findings_.Add(std::u16string(mailfile::NameOf(line.section)) + u" line dropped, as a later line replaces it",
                      value.line, Severity::Warning, [&] { return Dropped(line.section, value, first); });
      }
      value = Value{first, std::u16string(line.text)};
    }
  }

  void LookAlikeFound(std::size_t first, const ReadLine& line, Section alike, std::size_t markLength) {
    const std::u16string_view marker = mailfile::MarkerOf(alike);
    const std::u16string_view unmarked = line.text.substr(markLength);
    std::vector<std::u16string_view> reasons;
    if (WithoutBlanks(unmarked) != marker) reasons.push_back(u"letter case");
    if (IsBlankOrTab(unmarked.front()) || IsBlankOrTab(unmarked.back())) reasons.push_back(u"blanks or tabs around it");
    const std::size_t start = unmarked.find_first_not_of(u" \t");
    const std::u16string_view inner = unmarked.substr(start, unmarked.find_last_not_of(u" \t") - start + 1);
    if (inner.find_first_of(u" \t") != std::u16string_view::npos) reasons.push_back(u"blanks or tabs inside it");
    if (markLength > 0) reasons.push_back(u"a byte-order mark before it, as where files were joined with copy /b");
    std::u16string text = Quoted(line.text) + u" is no marker (" + Listed(reasons) + u"): ";
    const std::u16string name(mailfile::NameOf(line.section));
    switch (line.section) {
      case Section::None:
        text += u"it is ignored, like all text above the first marker.";
        break;
      case Section::Body:
        text += u"it is a line of the body, and so are the lines after it up to the next marker.";
        break;
      case Section::Address:
      case Section::Copy:
      case Section::BlindCopy:
      case Section::Subject:
      case Section::Attachment:
        text += u"it and the lines after it up to the next marker belong to the " + name + u" section above: " +
                HowCollected(line.section) + u".";
        break;
    }
    findings_.Add(u"a line that looks like a marker but is none", first, Severity::Warning,
                  [&] { return text + u" Write " + std::u16string(marker) + u" exactly so, alone on its line."; });
  }

  // What a section's lines make of its value, as a sentence says it.
  static std::u16string HowCollected(Section section) {
    const std::u16string name(mailfile::NameOf(section));
    const std::u16string marker(mailfile::MarkerOf(section));
    switch (mailfile::RuleOf(section).collects) {
      case Collects::Lines:
        return u"the " + name + u" is every " + name + u" line in file order";
      case Collects::EachLine:
        return u"each non-empty line of every " + marker + u" section is an " + name + u" of its own";
      case Collects::LastLine:
        break;
    }
    return u"the " + name + u" is the last non-empty line of all " + marker + u" sections";
  }

  static std::u16string Dropped(Section section, const Value& dropped, std::size_t replacing) {
    const std::u16string name(mailfile::NameOf(section));
    std::u16string text = name + u" line " + Quoted(dropped.text) + u" is dropped: line " + DecimalDigits(replacing) +
                          u" replaces it, as only the last non-empty line of the section counts. ";
    if (section == Section::Subject) return text + u"Write the subject on one line.";
    return text +
           u"Put all recipients on one line, in the form the mail client accepts (for Outlook, "
           u"separated by semicolons).";
  }

  void ValueFindings(Section section, const std::u16string& value) {
    if (value.empty()) return;
    const std::u16string name(mailfile::NameOf(section));
    const std::size_t line = values_[IndexOf(section)].line;
    if (std::all_of(value.begin(), value.end(), IsBlankOrTab)) {
      Warn(line, u"the " + name + u" is only blanks or tabs (" + Quoted(value) +
                     u"), and the mail client gets it so. "
                     u"Remove the line, or leave it empty: an empty line keeps the " +
                     name + u" above it.");
      return;
    }
    if (!IsBlankOrTab(value.back())) return;
    const std::size_t kept = value.size() - value.find_last_not_of(u" \t") - 1;
    Warn(line, u"the " + name + u" ends in " + DecimalDigits(kept) +
                   (kept == 1 ? u" blank or tab" : u" blanks or tabs") + u", kept as written: the mail client gets " +
                   Quoted(value) + u". Remove them unless they are meant.");
  }

  // A cause that leaves the whole file without a marker, if there is one.
  std::optional<std::u16string> WholeFileCause() const {
    if (encoding_ != Encoding::Ansi) return std::nullopt;
    const std::u16string readAsAnsi = u"the programs read it as ANSI (" + CodePageName() +
                                      u"), find no marker, and the message opens empty. ";
    if (sampled_ >= 8 && nuls_ * 4 >= sampled_) {
      return DecimalDigits(nuls_) + u" of the first " + Counted(sampled_, u"byte") +
             u" are NUL: this looks like UTF-16 without a byte-order mark, and " + readAsAnsi +
             u"Save it with the mark (UTF-16 LE, \"Unicode\") or as UTF-8 with BOM.";
    }
    return std::nullopt;
  }

  // How the file is read, where that is not what a Windows program expects.
  void HowRead() {
    if (encoding_ == Encoding::Utf8WithoutMark) {
      Note(1,
           u"no byte-order mark: read as UTF-8, as every byte of the file is UTF-8. A single byte that is not "
           u"(a name written in " +
               CodePageName() + u", say) would make the programs read the whole file in " + CodePageName() + u".");
    }
    if (encoding_ == Encoding::Utf16BigEndian) {
      Note(1, u"UTF-16 big-endian: read as such, after its byte-order mark FE FF.");
    }
    if (lineFeedEnds_) {
      Note(1,
           u"lines end in LF alone: the programs end lines at LF, as the file holds no CR. A single CR in it "
           u"would make them end lines only at CR or CR LF.");
    }
  }

  // The UTF-8 finding, when the file is UTF-8 but for some bytes, which make
  // the programs read all of it as ANSI.
  bool Utf8Found() {
    if (encoding_ != Encoding::Ansi || !notUtf8_ || !utf8Sample_) return false;
    std::u16string meant;
    mailfile::AppendUtf8(meant, utf8Sample_->word);
    std::u16string arriving;
    system_.Files().AppendDecodedAnsi(arriving, utf8Sample_->word);
    if (meant == arriving) return false;
    Warn(notUtf8_->line, u"byte 0x" + Hex(notUtf8_->byte, 2) +
                             u" is not UTF-8, but the file holds UTF-8 text "
                             u"elsewhere: the programs read the whole file in " +
                             CodePageName() + u", so " + Quoted(meant) + u" (line " + DecimalDigits(utf8Sample_->line) +
                             u") arrives as " + Quoted(arriving) + u". Write this line's text in UTF-8 too.");
    return true;
  }

  // The finding on a file written in the console's code page, if it is one.
  bool ConsoleCodePageFound() {
    if (encoding_ != Encoding::Ansi) return false;
    const std::optional<ConsoleCodePageGuess::Verdict> guess = consoleCodePage_.Guess();
    if (!guess) return false;
    const std::u16string written = u"code page " + DecimalDigits(guess->codePage);
    Warn(guess->line, u"the file looks written in " + written +
                          u", the console's (as cmd's echo and a batch file's > "
                          u"write): its bytes are letters there, but the programs read it in " +
                          CodePageName() + u", so " + Quoted(guess->written) + u" arrives as " +
                          Quoted(guess->arrives) + u". Write the file in " + CodePageName() + u" (in cmd, chcp " +
                          DecimalDigits(system_.CodePage()) +
                          u" before the lines that write it), or as UTF-8 with BOM.");
    return true;
  }

  std::u16string UnreadableText(const Unreadable& unreadable) const {
    const std::u16string byte = unreadable.byte ? u"byte 0x" + Hex(*unreadable.byte, 2) : u"";
    if (encoding_ == Encoding::Ansi) {
      const std::u16string arrives = unreadable.character == mailfile::kReplacementCharacter
                                         ? u"the replacement character U+FFFD"
                                         : u"the invisible control character U+" + Hex(unreadable.character, 4);
      return (byte.empty() ? u"a byte sequence" : byte) + u" is not defined in " + CodePageName() +
             u": it arrives as " + arrives + u". Write the text in " + CodePageName() + u", or as UTF-8 with BOM.";
    }
    if (encoding_ == Encoding::Utf8 && !byte.empty()) {
      return byte +
             u" is no UTF-8, which the byte-order mark announces: it arrives as the replacement character "
             u"U+FFFD, and " +
             Quoted(unreadable.arrives) +
             u" with it. This text was written in another "
             u"encoding (an ANSI code page, say): write it as UTF-8 too.";
    }
    return u"the text holds the replacement character U+FFFD, which the mail client shows as it is: a character "
           u"was lost before the file was written (or, in UTF-16, a surrogate stands without its partner). Write "
           u"the character itself.";
  }

  System& system_;
  Encoding encoding_ = Encoding::Ansi;
  FindingList findings_;
  std::size_t nextLine_ = 1;
  std::size_t bodyLines_ = 0;
  bool carriageReturn_ = false;
  bool lineFeedEnds_ = false;
  bool anyMarker_ = false;
  std::array<std::size_t, kSectionCount> markerLine_{};  // the first line of each marker
  std::array<Value, kSectionCount> values_{};            // the line each value comes from
  std::vector<std::size_t> attachmentLines_;
  std::map<std::u16string, std::size_t, std::less<>> attachmentFirstLines_;
  std::vector<Unreadable> unreadable_;
  // The CR CR LF pattern.
  bool afterText_ = false;          // the line before was not empty
  bool afterBodyMarker_ = false;    // the line before was [BODY]
  bool textBeforeText_ = false;     // a non-empty line was followed by a non-empty one
  std::size_t spacedLines_ = 0;     // non-empty lines followed by an empty one
  std::size_t bodyOpensEmpty_ = 0;  // the empty line after the first [BODY]
  // ANSI files only.
  std::size_t sampled_ = 0;
  std::size_t nuls_ = 0;
  std::size_t utf8Scanned_ = 0;
  std::optional<NotUtf8> notUtf8_;
  std::optional<Utf8Sample> utf8Sample_;
  ConsoleCodePageGuess consoleCodePage_;
};

// The Inspector of the reader's last pass over the file: a second
// EncodingChosen starts the file over, and a new Inspector with it.
class LastPass final : public mailfile::ReadingEvents {
 public:
  explicit LastPass(System& system) : system_(system) {}
  void EncodingChosen(Encoding encoding) override { inspector_.emplace(system_).EncodingChosen(encoding); }
  void Line(const ReadLine& line) override { inspector_->Line(line); }
  Inspector& Last() { return *inspector_; }

 private:
  System& system_;
  std::optional<Inspector> inspector_;
};

}  // namespace

LineReading ReadWithFindings(System& system, const std::u16string& path) {
  LastPass pass(system);
  LineReading reading;
  reading.fields = mailfile::ReadMailFileLines(system.Files(), path, pass);
  if (!reading.fields) return reading;
  Inspector& inspector = pass.Last();
  reading.findings = inspector.Findings(*reading.fields);
  reading.encoding = inspector.ChosenEncoding();
  reading.bodyLines = inspector.BodyLines();
  reading.attachmentLines = inspector.AttachmentLines();
  reading.sections = inspector.Sections();
  return reading;
}

}  // namespace check

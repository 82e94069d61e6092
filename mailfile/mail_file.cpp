#include "mailfile/mail_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <unordered_set>

#include "mailfile/unicode_text.h"

namespace mailfile {
namespace {

// How the units of one line, its line end taken off, become text. A line is
// split off before it is decoded: in none of the encodings can a CR or an LF
// unit be part of a character.
class AnsiDecoder {
 public:
  using Unit = char;
  explicit AnsiDecoder(platform::MailFileAccess& files) : files_(files) {}
  void Append(std::u16string& text, std::string_view units) { files_.AppendDecodedAnsi(text, units); }

 private:
  platform::MailFileAccess& files_;
};

class Utf8Decoder {
 public:
  using Unit = char;
  void Append(std::u16string& text, std::string_view units) { wellFormed_ = AppendUtf8(text, units) && wellFormed_; }
  // Whether every byte so far was well-formed UTF-8.
  bool WellFormed() const { return wellFormed_; }

 private:
  bool wellFormed_ = true;
};

struct Utf16Decoder {
  using Unit = char16_t;
  static void Append(std::u16string& text, std::u16string_view units) { AppendUtf16(text, units); }
};

// The programs' reader: it is told nothing.
struct IgnoreLines {
  static void EncodingChosen(Encoding) {}
  static void Line(const ReadLine&) {}
};

// Decodes one line at a time and applies the section rules to it, telling
// events what it did.
template <class Decoder, class Events>
class SectionReader {
 public:
  using Unit = typename Decoder::Unit;
  using Units = std::basic_string_view<Unit>;

  // bodyLimit: the most characters the body can come to (see ReserveBody).
  SectionReader(Decoder decoder, MailFields& fields, std::uint64_t bodyLimit, Events& events)
      : decoder_(decoder), fields_(fields), bodyLimit_(bodyLimit), events_(events) {}

  const Decoder& UsedDecoder() const { return decoder_; }

  void Line(Units units, LineEnd end) {
    if (section_ == Section::Body) {
      BodyLine(units, end);
      return;
    }
    line_.clear();
    decoder_.Append(line_, units);
    if (const Section marked = MarkedSection(line_); marked != Section::None) {
      Enter(marked);
      Tell(units, line_, end, marked, LineUse::Marker);
    } else {
      Tell(units, line_, end, section_, Content(line_));
    }
  }

 private:
  // Most of a large file is body: its lines are decoded straight onto the
  // body, and a marker line is taken off again.
  void BodyLine(Units units, LineEnd end) {
    std::u16string& body = fields_.body;
    const std::size_t lineStart = body.size();
    decoder_.Append(body, units);
    const std::u16string_view text = std::u16string_view(body).substr(lineStart);
    if (const Section marked = MarkedSection(text); marked != Section::None) {
      Tell(units, text, end, marked, LineUse::Marker);
      body.resize(lineStart);
      Enter(marked);
    } else {
      Tell(units, text, end, Section::Body, LineUse::Body);
      body += u'\r';
    }
  }

  void Tell(Units units, std::u16string_view text, LineEnd end, Section section, LineUse use) {
    std::string_view bytes;
    if constexpr (std::is_same_v<Unit, char>) bytes = units;
    events_.Line(ReadLine{.text = text, .bytes = bytes, .end = end, .section = section, .use = use});
  }

  void Enter(Section section) {
    section_ = section;
    if (section == Section::Body && !bodyReserved_) ReserveBody();
  }

  // A body never holds more characters than the file has units (bytes, or
  // byte pairs in UTF-16): no ANSI code page decodes into more UTF-16 units
  // than bytes, a UTF-8 sequence gives at most one unit per byte, a UTF-16
  // unit one, and each line's CR stands for at least one unit of line end,
  // except after a last line with none, which comes after the marker line's
  // own line end. Reserving that much once spares the copies, and the doubled
  // memory, of a growing body. The size is only a hint: a reserve that
  // cannot be had leaves the body to grow as it needs.
  void ReserveBody() {
    bodyReserved_ = true;
    if (bodyLimit_ > fields_.body.max_size()) return;
    try {
      fields_.body.reserve(static_cast<std::size_t>(bodyLimit_));
    } catch (const std::bad_alloc&) {
    }
  }

  // A line outside the body.
  LineUse Content(const std::u16string& text) {
    if (section_ == Section::None) return LineUse::Ignored;
    if (text.empty()) return LineUse::Empty;
    const SectionRule& rule = RuleOf(section_);
    switch (rule.collects) {
      case Collects::LastLine:
        fields_.*rule.value = text;
        return LineUse::Value;
      case Collects::EachLine:
        // A path written twice, character for character, is attached once.
        if (!attached_.insert(text).second) return LineUse::Repeated;
        fields_.attachments.push_back(text);
        return LineUse::Value;
      case Collects::Lines:
        break;
    }
    return LineUse::Ignored;
  }

  Decoder decoder_;
  MailFields& fields_;
  const std::uint64_t bodyLimit_;
  Events& events_;
  Section section_ = Section::None;
  bool bodyReserved_ = false;
  std::u16string line_;  // the decoded line outside the body, reused from line to line
  std::unordered_set<std::u16string> attached_;
};

// UTF-16 units put together from byte pairs in the file's byte order, across reads.
class Utf16Units {
 public:
  explicit Utf16Units(bool bigEndian) : bigEndian_(bigEndian) {}

  // The units this read completes; they last until the next call.
  std::u16string_view Of(std::string_view bytes) {
    units_.clear();
    std::size_t at = 0;
    if (oddByte_ && !bytes.empty()) {
      units_ += Unit(*oddByte_, bytes[0]);
      oddByte_.reset();
      at = 1;
    }
    for (; at + 1 < bytes.size(); at += 2) units_ += Unit(bytes[at], bytes[at + 1]);
    if (at < bytes.size()) oddByte_ = bytes[at];
    return units_;
  }

  // A last byte without its partner.
  bool OddByteLeft() const { return oddByte_.has_value(); }

 private:
  char16_t Unit(char first, char second) const {
    const auto firstByte = static_cast<unsigned char>(first);
    const auto secondByte = static_cast<unsigned char>(second);
    return static_cast<char16_t>(bigEndian_ ? (firstByte << 8) | secondByte : firstByte | (secondByte << 8));
  }

  const bool bigEndian_;
  std::u16string units_;
  std::optional<char> oddByte_;  // a unit's first byte, whose second is in the next read
};

// Splits the file's units into lines at `lineEnd`: after a CR an LF belongs
// to the line end, and a final line needs no line end.
template <class Decoder, class Events>
class LineSplitter {
 public:
  using Unit = typename Decoder::Unit;
  using Units = std::basic_string_view<Unit>;

  LineSplitter(SectionReader<Decoder, Events>& sections, LineEnd lineEnd, bool bigEndian)
      : sections_(sections),
        lineEnd_(lineEnd),
        endUnit_(lineEnd == LineEnd::LineFeed ? Unit('\n') : Unit('\r')),
        units_(bigEndian) {}

  void Bytes(std::string_view bytes) {
    if constexpr (std::is_same_v<Unit, char>) {
      Split(bytes);
    } else {
      Split(units_.Of(bytes));
    }
  }

  // The start of a line that the units so far have not ended; not yet decoded.
  Units OpenLine() const { return line_; }

  void EndOfFile() {
    if constexpr (!std::is_same_v<Unit, char>) {
      // A last byte without its partner is a character that cannot be read.
      if (units_.OddByteLeft()) Split(Units(&kReplacementCharacter, 1));
    }
    if (!line_.empty()) sections_.Line(line_, LineEnd::None);
  }

 private:
  void Split(Units rest) {
    if (afterCarriageReturn_ && !rest.empty()) {
      afterCarriageReturn_ = false;
      if (rest.front() == Unit('\n')) rest.remove_prefix(1);
    }
    while (!rest.empty()) {
      const std::size_t lineEnd = rest.find(endUnit_);
      if (lineEnd == Units::npos) {
        line_.append(rest);
        return;
      }
      // A line that lies whole in this read is decoded where it is; only one
      // that an earlier read cut off is gathered first.
      if (line_.empty()) {
        sections_.Line(rest.substr(0, lineEnd), lineEnd_);
      } else {
        line_.append(rest.substr(0, lineEnd));
        sections_.Line(line_, lineEnd_);
        line_.clear();
      }
      rest.remove_prefix(lineEnd + 1);
      if (lineEnd_ != LineEnd::CarriageReturn) continue;
      if (rest.empty()) {
        afterCarriageReturn_ = true;
      } else if (rest.front() == Unit('\n')) {
        rest.remove_prefix(1);
      }
    }
  }

  SectionReader<Decoder, Events>& sections_;
  const LineEnd lineEnd_;
  const Unit endUnit_;
  // The start of a line cut off by the end of a read; a line is open only with units in it.
  std::basic_string<Unit> line_;
  bool afterCarriageReturn_ = false;
  Utf16Units units_;  // UTF-16 only
};

// What one read takes, and so how much of a file without mark its form is
// presumed from. The fuzz build makes it small, so that its short inputs
// meet what a large file meets past its first read.
#ifndef QZ_READ_BUFFER_BYTES
#define QZ_READ_BUFFER_BYTES (64 * 1024)
#endif
constexpr std::size_t kReadBufferBytes = QZ_READ_BUFFER_BYTES;

bool Holds(std::string_view bytes, char byte) { return std::memchr(bytes.data(), byte, bytes.size()) != nullptr; }

// The first bytes of the file, as many as the buffer holds.
struct FileStart {
  std::string_view bytes;
  bool endOfFile = false;
};

// Fills buffer from the file, or takes all of a shorter one: a read may give
// fewer bytes than there are.
FileStart ReadStart(platform::InputFile& file, std::span<char> buffer) {
  std::size_t count = 0;
  while (count < buffer.size()) {
    const std::size_t got = file.Read(buffer.subspan(count));
    if (got == 0) return {std::string_view(buffer.data(), count), true};
    count += got;
  }
  return {std::string_view(buffer.data(), count), false};
}

// How the file is read.
struct FileForm {
  Encoding encoding = Encoding::Ansi;
  std::size_t markLength = 0;  // the byte-order mark, no part of the first line
  LineEnd lineEnd = LineEnd::CarriageReturn;
};

// The encoding a byte-order mark at the start of the file announces: ANSI
// for none, until the text after it says otherwise.
FileForm MarkedForm(std::string_view start) {
  if (start.starts_with("\xEF\xBB\xBF")) return {Encoding::Utf8, 3};
  if (start.starts_with("\xFF\xFE")) return {Encoding::Utf16LittleEndian, 2};
  if (start.starts_with("\xFE\xFF")) return {Encoding::Utf16BigEndian, 2};
  return {};
}

// What the text after the mark says of the form, piece by piece: whether it
// holds a CR, and in a file without mark, whether it is all UTF-8.
class FormScan {
 public:
  explicit FormScan(std::string_view start)
      : form_(MarkedForm(start)),
        utf8Possible_(form_.encoding == Encoding::Ansi),
        units_(form_.encoding == Encoding::Utf16BigEndian) {}

  std::size_t MarkLength() const { return form_.markLength; }

  void Add(std::string_view text) {
    if (!carriageReturn_ || !lineFeed_) {
      if (IsUtf16()) {
        const std::u16string_view units = units_.Of(text);
        carriageReturn_ = carriageReturn_ || units.find(u'\r') != std::u16string_view::npos;
        lineFeed_ = lineFeed_ || units.find(u'\n') != std::u16string_view::npos;
      } else {
        carriageReturn_ = carriageReturn_ || Holds(text, '\r');
        lineFeed_ = lineFeed_ || Holds(text, '\n');
      }
    }
    if (utf8Possible_) utf8Possible_ = utf8_.Add(text);
  }

  // Nothing after this can change the form.
  bool Settled() const { return carriageReturn_ && !utf8Possible_; }
  bool LineEndSettled() const { return carriageReturn_; }

  bool IsUtf16() const {
    return form_.encoding == Encoding::Utf16LittleEndian || form_.encoding == Encoding::Utf16BigEndian;
  }

  // Without mark, all ASCII so far.
  bool AsciiSoFar() const { return utf8Possible_ && !utf8_.NonAscii(); }

  // The form the text so far makes likely, for a read that checks the rest
  // against it: UTF-8 when it is and has a byte above 0x7F, LF line ends
  // where there is an LF and no CR, else CR line ends.
  FileForm Presumed() const {
    FileForm form = form_;
    if (utf8Possible_ && utf8_.NonAscii()) form.encoding = Encoding::Utf8WithoutMark;
    form.lineEnd = !carriageReturn_ && lineFeed_ ? LineEnd::LineFeed : LineEnd::CarriageReturn;
    return form;
  }

  // The form, once the text has been added up to its end or until settled.
  FileForm Form() const {
    FileForm form = form_;
    if (utf8Possible_ && utf8_.WellFormed() && utf8_.NonAscii()) form.encoding = Encoding::Utf8WithoutMark;
    form.lineEnd = carriageReturn_ ? LineEnd::CarriageReturn : LineEnd::LineFeed;
    return form;
  }

 private:
  const FileForm form_;
  bool carriageReturn_ = false;
  bool lineFeed_ = false;
  bool utf8Possible_;  // a file without mark, all UTF-8 so far
  Utf8Check utf8_;
  Utf16Units units_;  // UTF-16 only
};

// Reads the rest of the file, after `start` (a part of buffer), into fields.
template <class Decoder, class Events>
void ReadLines(platform::InputFile& file, std::span<char> buffer, const FileStart& start, const FileForm& form,
               Decoder decoder, MailFields& fields, std::uint64_t bodyLimit, Events& events) {
  SectionReader<Decoder, Events> sections(decoder, fields, bodyLimit, events);
  LineSplitter<Decoder, Events> lines(sections, form.lineEnd, form.encoding == Encoding::Utf16BigEndian);
  lines.Bytes(start.bytes.substr(std::min(form.markLength, start.bytes.size())));
  while (!start.endOfFile) {
    const std::size_t count = file.Read(buffer);
    if (count == 0) break;
    lines.Bytes(std::string_view(buffer.data(), count));
  }
  lines.EndOfFile();
}

// The form of the whole file: scan has been given its bytes up to where it
// is read, and is given the rest.
FileForm ScannedForm(platform::InputFile& file, std::span<char> buffer, FormScan& scan) {
  while (!scan.Settled()) {
    const std::size_t count = file.Read(buffer);
    if (count == 0) break;
    scan.Add(std::string_view(buffer.data(), count));
  }
  return scan.Form();
}

// Whether the file holds a CR after where it is read.
bool CarriageReturnFollows(platform::InputFile& file, std::span<char> buffer) {
  for (std::size_t count; (count = file.Read(buffer)) != 0;) {
    if (Holds(std::string_view(buffer.data(), count), '\r')) return true;
  }
  return false;
}

// Reads an 8-bit file on the form presumed from its start (FormScan::Presumed),
// checking each later byte against it: with UTF-8 presumed, the decoder finds
// any byte that is not UTF-8; with ANSI presumed after ASCII alone, a file
// that turns out all UTF-8 with a byte above 0x7F contradicts it at its end;
// with LF line ends presumed, a CR in a read contradicts them before its
// lines are split; with CR line ends presumed without a CR seen, a file that
// ends without one but with an LF contradicts them. Gives the fields when
// nothing did. Else gives nothing, and form becomes that of the whole file,
// as FormScan would find it, from what this read saw and from the bytes
// after the contradiction; the file is then read again from its start.
template <class Decoder, class Events>
std::optional<MailFields> ReadOnPresumedForm(platform::InputFile& file, std::span<char> buffer, const FileStart& start,
                                             const FormScan& scan, FileForm& form, Decoder decoder,
                                             std::uint64_t bodyLimit, Events& events) {
  MailFields fields;
  SectionReader<Decoder, Events> sections(decoder, fields, bodyLimit, events);
  LineSplitter<Decoder, Events> lines(sections, form.lineEnd, false);
  const auto notUtf8 = [&] {
    if constexpr (std::is_same_v<Decoder, Utf8Decoder>) {
      return form.encoding == Encoding::Utf8WithoutMark && !sections.UsedDecoder().WellFormed();
    }
    return false;
  };
  // With ANSI presumed after ASCII alone: the bytes after the first read, while they may all be UTF-8.
  std::optional<Utf8Check> laterUtf8;
  if (scan.AsciiSoFar()) laterUtf8.emplace();
  const auto addLater = [&](std::string_view bytes) {
    if (laterUtf8 && !laterUtf8->Add(bytes)) laterUtf8.reset();
  };
  bool lineEndSettled = scan.LineEndSettled();
  bool lineFeed = form.lineEnd == LineEnd::LineFeed;
  lines.Bytes(start.bytes.substr(form.markLength));
  for (std::size_t count; (count = file.Read(buffer)) != 0;) {
    const std::string_view bytes(buffer.data(), count);
    if (!lineEndSettled && Holds(bytes, '\r')) {
      lineEndSettled = true;
      if (form.lineEnd == LineEnd::LineFeed) {
        form.lineEnd = LineEnd::CarriageReturn;
        if (form.encoding == Encoding::Utf8WithoutMark) {
          // Every line before the open one was UTF-8: the rest decides.
          laterUtf8.emplace();
          addLater(lines.OpenLine());
        } else if (!laterUtf8) {
          return std::nullopt;
        }
        for (addLater(bytes); laterUtf8 && (count = file.Read(buffer)) != 0;) {
          addLater(std::string_view(buffer.data(), count));
        }
        const bool utf8 = laterUtf8 && laterUtf8->WellFormed() &&
                          (form.encoding == Encoding::Utf8WithoutMark || laterUtf8->NonAscii());
        form.encoding = utf8 ? Encoding::Utf8WithoutMark : Encoding::Ansi;
        return std::nullopt;
      }
    }
    lineFeed = lineFeed || (!lineEndSettled && Holds(bytes, '\n'));
    addLater(bytes);
    lines.Bytes(bytes);
    if (notUtf8()) {
      form.encoding = Encoding::Ansi;
      if (!lineEndSettled) {
        form.lineEnd = CarriageReturnFollows(file, buffer) ? LineEnd::CarriageReturn : LineEnd::LineFeed;
      }
      return std::nullopt;
    }
  }
  lines.EndOfFile();
  bool contradicted = false;
  if (notUtf8()) {
    form.encoding = Encoding::Ansi;
    contradicted = true;
  }
  if (laterUtf8 && laterUtf8->WellFormed() && laterUtf8->NonAscii()) {
    form.encoding = Encoding::Utf8WithoutMark;
    contradicted = true;
  }
  if (!lineEndSettled && lineFeed && form.lineEnd == LineEnd::CarriageReturn) {
    form.lineEnd = LineEnd::LineFeed;
    contradicted = true;
  }
  if (contradicted) return std::nullopt;
  return fields;
}

// The lookup, the open and the read; the file is closed on return.
//
// The form of a file can depend on bytes past its first buffer. Holding them
// would take as much memory again as the file, so where a later byte
// contradicts the form the first buffer presumes, the file is read again
// from its start, events told to start over. UTF-16 files, whose line ends
// are units rather than bytes, are looked at whole first.
template <class Events>
std::optional<MailFields> ReadFields(platform::MailFileAccess& files, const std::u16string& path, Events& events) {
  if (path.empty()) return std::nullopt;
  if (files.FindFileName(path).empty()) return std::nullopt;

  const std::unique_ptr<platform::InputFile> file = files.OpenForInput(path);
  const std::uint64_t size = file->SizeHint();
  std::array<char, kReadBufferBytes> buffer;
  FileStart start = ReadStart(*file, buffer);
  FormScan scan(start.bytes);
  scan.Add(start.bytes.substr(scan.MarkLength()));
  FileForm form = scan.Form();
  if (!scan.Settled() && !start.endOfFile) {
    if (scan.IsUtf16()) {
      form = ScannedForm(*file, buffer, scan);
    } else {
      form = scan.Presumed();
      events.EncodingChosen(form.encoding);
      std::optional<MailFields> fields =
          form.encoding == Encoding::Ansi
              ? ReadOnPresumedForm(*file, buffer, start, scan, form, AnsiDecoder(files), size, events)
              : ReadOnPresumedForm(*file, buffer, start, scan, form, Utf8Decoder{}, size, events);
      if (fields) return fields;
    }
    file->Rewind();
    start = ReadStart(*file, buffer);
  }
  events.EncodingChosen(form.encoding);
  MailFields fields;
  switch (form.encoding) {
    case Encoding::Utf8:
    case Encoding::Utf8WithoutMark:
      ReadLines(*file, buffer, start, form, Utf8Decoder{}, fields, size, events);
      break;
    case Encoding::Utf16LittleEndian:
    case Encoding::Utf16BigEndian:
      ReadLines(*file, buffer, start, form, Utf16Decoder{}, fields, size / 2, events);
      break;
    case Encoding::Ansi:
      ReadLines(*file, buffer, start, form, AnsiDecoder(files), fields, size, events);
      break;
  }
  return fields;
}

}  // namespace

std::optional<platform::HandOff> ReadMailFile(platform::MailFileAccess& files, const std::u16string& path,
                                              const HandOffTo& handOff) {
  IgnoreLines events;
  // Closed before the hand-off: a nested read from a re-entered window finds the file free.
  std::optional<MailFields> fields = ReadFields(files, path, events);
  if (!fields) return std::nullopt;
  return handOff(*fields);
}

const SectionRule& RuleOf(Section section) {
  return *std::find_if(std::begin(kSectionRules), std::end(kSectionRules),
                       [section](const SectionRule& rule) { return rule.section == section; });
}

std::u16string_view MarkerOf(Section section) { return section == Section::None ? u"" : RuleOf(section).marker; }

std::u16string_view NameOf(Section section) { return section == Section::None ? u"" : RuleOf(section).name; }

Section MarkedSection(std::u16string_view line) {
  for (const SectionRule& rule : kSectionRules) {
    if (line == rule.marker) return rule.section;
  }
  return Section::None;
}

std::optional<MailFields> ReadMailFileLines(platform::MailFileAccess& files, const std::u16string& path,
                                            ReadingEvents& events) {
  return ReadFields(files, path, events);
}

}  // namespace mailfile

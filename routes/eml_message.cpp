#include "routes/eml_message.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mailfile/unicode_text.h"

// The message has no Date or From header: a mail client fills both in for a
// draft when the user sends it, from the time and the account of the sending.

namespace routes {
namespace {

using mailfile::Utf8Of;

constexpr std::string_view kCrLf = "\r\n";
// RFC 5322's recommended line length, CR LF not counted. Words are never
// split, and each is kept far below the 998 octets a line may hold.
constexpr std::size_t kLineLength = 78;
// A longer word of plain text goes as encoded words, which can be folded.
constexpr std::size_t kLongestPlainWord = 60;
// RFC 5321's longest path less its angle brackets; a longer address is none.
constexpr std::size_t kLongestAddress = 254;
// RFC 2047's longest encoded word.
constexpr std::size_t kLongestEncodedWord = 75;
constexpr std::string_view kEncodedWordStart = "=?utf-8?B?";
constexpr std::string_view kEncodedWordEnd = "?=";
// RFC 2045's longest quoted-printable line, the soft break's "=" included.
constexpr std::size_t kQuotedPrintableLine = 76;
// A base64 line of 76 characters holds 57 bytes; attachments are read a whole
// number of lines at a time, about 48 KiB.
constexpr std::size_t kBase64LineBytes = 57;
constexpr std::size_t kAttachmentPiece = 862 * kBase64LineBytes;
constexpr std::size_t kOutputBuffer = 64 * 1024;
// Holds "=_", which neither quoted-printable nor base64 output can.
constexpr std::string_view kBoundary = "=_qz-mixed-part";

constexpr std::string_view kHexDigits = "0123456789ABCDEF";
constexpr std::string_view kBase64Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool IsUtf8Continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

void AppendBase64(std::string& text, std::string_view bytes) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t start = text.size();
  text.resize(start + (bytes.size() + 2) / 3 * 4);
  char* out = text.data() + start;
  std::size_t left = bytes.size();
  for (; left >= 3; left -= 3, in += 3, out += 4) {
    const unsigned group = in[0] << 16 | in[1] << 8 | in[2];
    out[0] = kBase64Digits[group >> 18];
    out[1] = kBase64Digits[group >> 12 & 0x3F];
    out[2] = kBase64Digits[group >> 6 & 0x3F];
    out[3] = kBase64Digits[group & 0x3F];
  }
  if (left == 0) return;
  const unsigned group = in[0] << 16 | (left == 2 ? in[1] << 8 : 0);
  out[0] = kBase64Digits[group >> 18];
  out[1] = kBase64Digits[group >> 12 & 0x3F];
  out[2] = left == 2 ? kBase64Digits[group >> 6 & 0x3F] : '=';
  out[3] = '=';
}

// Collects the many small pieces of a message into few large writes.
class BufferedOutput {
 public:
  explicit BufferedOutput(platform::OutputFile& file) : file_(file) { buffer_.reserve(kOutputBuffer); }

  void Append(std::string_view bytes) {
    if (buffer_.size() + bytes.size() > kOutputBuffer) Flush();
    if (bytes.size() >= kOutputBuffer) {
      file_.Write(bytes);
    } else {
      buffer_.append(bytes);
    }
  }

  void Flush() {
    if (!buffer_.empty()) file_.Write(buffer_);
    buffer_.clear();
  }

 private:
  platform::OutputFile& file_;
  std::string buffer_;
};

// One header field, written word by word, folded (RFC 5322, 2.2.3) before a
// word that would take its line past kLineLength. A word is never split; the
// first word stays on the field name's line.
class HeaderField {
 public:
  HeaderField(BufferedOutput& out, std::string_view name) : out_(out), column_(name.size() + 1) {
    out_.Append(name);
    out_.Append(":");
  }

  // Folds unless a word of size characters fits after a blank on this line.
  void MakeRoom(std::size_t size) {
    if (!lineHasWord_ || column_ + 1 + size <= kLineLength) return;
    out_.Append(kCrLf);
    column_ = 0;
    lineHasWord_ = false;
  }

  // Characters a word can have after its blank on this line.
  std::size_t Room() const { return column_ + 1 < kLineLength ? kLineLength - column_ - 1 : 0; }

  void Word(std::string_view word) {
    MakeRoom(word.size());
    out_.Append(" ");
    out_.Append(word);
    column_ += 1 + word.size();
    lineHasWord_ = true;
  }

  void End() { out_.Append(kCrLf); }

 private:
  BufferedOutput& out_;
  std::size_t column_;
  bool lineHasWord_ = false;
};

// UTF-8 as RFC 2047 encoded words, each holding whole characters only; a
// reader joins adjacent encoded words without the blanks between them. What
// is left goes in one word on the next line where it fits there and not on
// this one; else a word fills the room left on the line.
void EncodedWords(HeaderField& field, std::string_view utf8) {
  const std::size_t frame = kEncodedWordStart.size() + kEncodedWordEnd.size();
  while (!utf8.empty()) {
    const std::size_t whole = frame + (utf8.size() + 2) / 3 * 4;
    field.MakeRoom(whole <= kLongestEncodedWord ? whole : frame + 8);  // 8: a character of four bytes
    const std::size_t room = std::min(field.Room(), kLongestEncodedWord);
    std::size_t take = std::min(utf8.size(), (room - frame) / 4 * 3);
    while (take < utf8.size() && IsUtf8Continuation(utf8[take])) --take;
    std::string word(kEncodedWordStart);
    AppendBase64(word, utf8.substr(0, take));
    word += kEncodedWordEnd;
    field.Word(word);
    utf8.remove_prefix(take);
  }
}

// Whether text goes into a header as it is: printable ASCII words parted by
// single blanks, none too long to fold, none that a reader could take for an
// encoded word.
bool IsPlain(std::string_view text) {
  if (text.find("=?") != std::string_view::npos) return false;
  std::size_t wordLength = 0;
  for (const char byte : text) {
    if (byte < ' ' || byte > '~') return false;
    if (byte == ' ') {
      if (wordLength == 0) return false;  // a blank first or after another
      wordLength = 0;
    } else if (++wordLength > kLongestPlainWord) {
      return false;
    }
  }
  return wordLength > 0;  // not empty, no blank last
}

void PlainWords(HeaderField& field, std::string_view text) {
  for (std::size_t end = 0; !text.empty(); text.remove_prefix(std::min(end + 1, text.size()))) {
    end = std::min(text.find(' '), text.size());
    field.Word(text.substr(0, end));
  }
}

bool IsAtomText(char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
         std::string_view("!#$%&'*+-/=?^_`{|}~").find(byte) != std::string_view::npos;
}

// A display name as RFC 5322's phrase: its words as atoms, one quoted string
// where a word holds another character, encoded words where it is not plain.
void DisplayName(HeaderField& field, std::string_view utf8) {
  if (!IsPlain(utf8)) return EncodedWords(field, utf8);
  if (std::all_of(utf8.begin(), utf8.end(), [](char byte) { return byte == ' ' || IsAtomText(byte); })) {
    return PlainWords(field, utf8);
  }
  std::string quoted = "\"";
  for (const char byte : utf8) {
    if (byte == '"' || byte == '\\') quoted += '\\';
    quoted += byte;
  }
  quoted += '"';
  PlainWords(field, quoted);
}

bool IsDotAtom(std::string_view text) {
  return !text.empty() && text.front() != '.' && text.back() != '.' && text.find("..") == std::string_view::npos &&
         std::all_of(text.begin(), text.end(), [](char byte) { return byte == '.' || IsAtomText(byte); });
}

// Only the common form, dot-atom@dot-atom, is written as an address; the
// other forms are rare, and a client resolves them as names.
bool IsWritableAddress(std::string_view address) {
  const std::size_t at = address.find('@');
  return address.size() <= kLongestAddress && at != std::string_view::npos && IsDotAtom(address.substr(0, at)) &&
         IsDotAtom(address.substr(at + 1));
}

void AddressField(BufferedOutput& out, std::string_view name, const std::vector<Recipient>& recipients) {
  std::vector<const Recipient*> named;
  for (const Recipient& recipient : recipients) {
    if (!recipient.name.empty() || !recipient.address.empty()) named.push_back(&recipient);
  }
  if (named.empty()) return;
  HeaderField field(out, name);
  for (const Recipient* recipient : named) {
    const std::string_view separator = recipient == named.back() ? "" : ",";
    const std::string displayName = Utf8Of(recipient->name);
    const std::string address = Utf8Of(recipient->address);
    if (IsWritableAddress(address)) {
      if (!displayName.empty()) DisplayName(field, displayName);
      field.Word((displayName.empty() ? address : "<" + address + ">") + std::string(separator));
    } else {
      // An empty group (RFC 5322, 3.4): its name is all it says.
      if (address.empty()) {
        DisplayName(field, displayName);
      } else {
        DisplayName(field, displayName.empty() ? address : displayName + " <" + address + ">");
      }
      field.Word(":;" + std::string(separator));
    }
  }
  field.End();
}

void SubjectField(BufferedOutput& out, std::u16string_view subject) {
  if (subject.empty()) return;
  HeaderField field(out, "Subject");
  const std::string text = Utf8Of(subject);
  if (IsPlain(text)) {
    PlainWords(field, text);
  } else {
    EncodedWords(field, text);
  }
  field.End();
}

// RFC 2231's attribute-char: what an extended parameter value holds as it is.
bool IsAttributeChar(char byte) {
  return byte > ' ' && byte <= '~' && std::string_view("*'%()<>@,;:\\\"/[]?=").find(byte) == std::string_view::npos;
}

// The file name quoted (RFC 2183) where it is plain and short, else in RFC
// 2231's extended form, percent-encoded UTF-8 in numbered sections of a line
// each, every section whole characters.
void DispositionField(BufferedOutput& out, std::u16string_view fileName) {
  HeaderField field(out, "Content-Disposition");
  const std::string name = Utf8Of(fileName);
  if (name.empty()) {
    field.Word("attachment");
  } else if (IsPlain(name) && name.find_first_of("\"\\") == std::string::npos) {
    field.Word("attachment;");
    field.Word("filename=\"" + name + "\"");
  } else {
    field.Word("attachment;");
    // A section and its parameter name fill at most 75 characters of a line.
    constexpr std::size_t kLongestSection = 60;
    constexpr std::size_t kLongestCharacter = 12;  // four bytes, percent-encoded
    std::vector<std::string> sections = {"utf-8''"};
    for (const char byte : name) {
      if (!IsUtf8Continuation(byte) && sections.back().size() + kLongestCharacter > kLongestSection) {
        sections.emplace_back();
      }
      if (IsAttributeChar(byte)) {
        sections.back() += byte;
      } else {
        const auto value = static_cast<unsigned char>(byte);
        sections.back() += {'%', kHexDigits[value >> 4], kHexDigits[value & 0xF]};
      }
    }
    for (std::size_t number = 0; number < sections.size(); ++number) {
      const std::string parameter = sections.size() == 1 ? "filename*=" : "filename*" + std::to_string(number) + "*=";
      field.Word(parameter + sections[number] + (number + 1 < sections.size() ? ";" : ""));
    }
  }
  field.End();
}

// The body as quoted-printable UTF-8 (RFC 2045, 6.7): each CR of the body a
// line break, CR LF; every byte but printable ASCII, and "=" and a blank at
// the end of a line, as =XX; longer lines cut by soft breaks, never inside an
// =XX. It ends in CR LF, a soft break where the body does not end in a CR.
void QuotedPrintableBody(BufferedOutput& out, std::u16string_view body) {
  std::string encoded;
  while (!body.empty()) {
    const std::size_t end = std::min(body.find(u'\r'), body.size());
    const bool lineBreak = end < body.size();
    const std::string line = Utf8Of(body.substr(0, end));
    body.remove_prefix(lineBreak ? end + 1 : end);
    std::size_t column = 0;
    for (std::size_t at = 0; at < line.size(); ++at) {
      const auto byte = static_cast<unsigned char>(line[at]);
      const bool endsLine = at + 1 == line.size() && lineBreak;
      const bool blank = byte == ' ' || byte == '\t';
      const bool literal = (byte > ' ' && byte <= '~' && byte != '=') || (blank && !endsLine);
      const std::size_t width = literal ? 1 : 3;
      // The last character of a line may take the place of a soft break's "=".
      if (column + width > kQuotedPrintableLine - (endsLine ? 0 : 1)) {
        encoded += "=\r\n";
        column = 0;
      }
      if (literal) {
        encoded += static_cast<char>(byte);
      } else {
        encoded += {'=', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
      }
      column += width;
    }
    encoded += lineBreak ? "\r\n" : "=\r\n";
    if (encoded.size() >= kOutputBuffer) {
      out.Append(encoded);
      encoded.clear();
    }
  }
  out.Append(encoded);
}

// The file's bytes as base64 lines of 76 characters, read a piece at a time.
void Base64Body(BufferedOutput& out, platform::InputFile& file) {
  const auto piece = std::make_unique<char[]>(kAttachmentPiece);
  std::string encoded;
  encoded.reserve(kAttachmentPiece / kBase64LineBytes * (76 + kCrLf.size()));
  for (bool atEnd = false; !atEnd;) {
    std::size_t filled = 0;
    while (!atEnd && filled < kAttachmentPiece) {
      const std::size_t count = file.Read(std::span<char>(piece.get() + filled, kAttachmentPiece - filled));
      atEnd = count == 0;
      filled += count;
    }
    encoded.clear();
    for (std::size_t at = 0; at < filled; at += kBase64LineBytes) {
      AppendBase64(encoded, std::string_view(piece.get() + at, std::min(kBase64LineBytes, filled - at)));
      encoded += kCrLf;
    }
    out.Append(encoded);
  }
}

void Delimiter(BufferedOutput& out, std::string_view end = "") {
  out.Append("\r\n--");
  out.Append(kBoundary);
  out.Append(end);
  out.Append(kCrLf);
}

}  // namespace

void WriteEml(const EmlMessage& message, platform::InputFiles& files, platform::OutputFile& file) {
  BufferedOutput out(file);
  out.Append("X-Unsent: 1\r\nMIME-Version: 1.0\r\n");
  AddressField(out, "To", message.to);
  AddressField(out, "Cc", message.cc);
  AddressField(out, "Bcc", message.bcc);
  SubjectField(out, message.subject);
  const bool mixed = !message.attachments.empty();
  if (mixed) {
    out.Append("Content-Type: multipart/mixed; boundary=\"");
    out.Append(kBoundary);
    out.Append("\"\r\n\r\n--");
    out.Append(kBoundary);
    out.Append(kCrLf);
  }
  out.Append("Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n");
  QuotedPrintableBody(out, message.body);
  for (const EmlAttachment& attachment : message.attachments) {
    const std::unique_ptr<platform::InputFile> input = files.OpenForInput(attachment.path);
    Delimiter(out);
    out.Append("Content-Type: application/octet-stream\r\n");
    DispositionField(out, attachment.fileName);
    out.Append("Content-Transfer-Encoding: base64\r\n\r\n");
    Base64Body(out, *input);
  }
  if (mixed) Delimiter(out, "--");
  out.Flush();
}

}  // namespace routes

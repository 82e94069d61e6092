/*
 * Writes a mail file of exactly size bytes: a fixed head of sections, body lines drawn from a
 * 16-word list by a fixed-seed xorshift generator, then a fixed attachment tail. TextKind picks
 * the word list and the line end, and head and tail are rewritten from CR LF to that line end.
 * Lines gather in a block that goes to the file each time it reaches 1 MiB, and a last line padded
 * with 'x' brings the total to size. With the seed fixed, equal size and kind give equal bytes.
 */
#include "bench/mail_file_generator.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace reader_tools {
namespace {

constexpr std::string_view kHead =
    "Export of the shop system\r\n"
    "[ADDRESS]\r\nSales Team\r\n\r\nPurchasing Team\r\n"
    "[SUBJECT]\r\nOrder 4711 confirmed\r\n"
    "[BODY]\r\n";
constexpr std::string_view kTail = "[ATTACHMENT]\r\nC:\\Orders\\confirmation.pdf\r\n";

// Words in Windows-1252, some with umlauts, the sharp s and the euro sign;
// the same in plain ASCII and in UTF-8.
using Words = std::array<std::string_view, 16>;
// A hex escape takes every hex digit after it, so an escape followed by e is split into two
// literals; otherwise the e would join the escape.
constexpr Words kWords = {"order",
                          "delivery",
                          "invoice",
                          "Bestellung",
                          "Lieferung",
                          "Gr\xFC\xDF"
                          "e",
                          "\x80",
                          "19,99",
                          "confirmed",
                          "the",
                          "and",
                          "Stra\xDF"
                          "e",
                          "M\xFCller",
                          "please",
                          "K\xF6ln",
                          "shipped"};
constexpr Words kAsciiWords = {"order",   "delivery", "invoice",   "Bestellung", "Lieferung", "Gruesse",
                               "EUR",     "19,99",    "confirmed", "the",        "and",       "Strasse",
                               "Mueller", "please",   "Koeln",     "shipped"};
constexpr Words kUtf8Words = {"order",
                              "delivery",
                              "invoice",
                              "Bestellung",
                              "Lieferung",
                              "Gr\xC3\xBC\xC3\x9F"
                              "e",
                              "\xE2\x82\xAC",
                              "19,99",
                              "confirmed",
                              "the",
                              "and",
                              "Stra\xC3\x9F"
                              "e",
                              "M\xC3\xBCller",
                              "please",
                              "K\xC3\xB6ln",
                              "shipped"};

// xorshift32: small, fast and the same everywhere.
class Random {
 public:
  std::uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  std::size_t Below(std::size_t bound) { return Next() % bound; }

 private:
  std::uint32_t state_ = 2463534242u;
};

void AppendBodyLine(std::string& out, Random& random, const Words& words, std::string_view lineEnd) {
  if (random.Below(20) == 0) {  // one line in twenty is empty
    out += lineEnd;
    return;
  }
  // Below(81) gives 0 to 80, so a line aims at 20 to 100 bytes before its line end.
  std::size_t length = 20 + random.Below(81);
  std::string line;
  while (line.size() < length) {
    if (!line.empty()) line += ' ';
    line += words[random.Below(words.size())];
  }
  // Never inside a UTF-8 character.
  while (&words == &kUtf8Words && length < line.size() && (static_cast<unsigned char>(line[length]) & 0xC0) == 0x80) {
    // Steps back over UTF-8 continuation bytes (top bits 10) to the lead byte, which resize then
    // drops with the rest of the character, so such a line can end up to two bytes shorter than
    // drawn. The test compares addresses, so only kUtf8Words itself triggers it.
    --length;
  }
  line.resize(length);
  out += line;
  out += lineEnd;
}

// text with each CR LF made lineEnd.
std::string WithLineEnds(std::string_view text, std::string_view lineEnd) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    // Each piece runs up to the next CR LF, so the text must end with CR LF, as kHead and kTail
    // do.
    const std::size_t end = text.find("\r\n", at);
    out.append(text.substr(at, end - at));
    out += lineEnd;
    at = end + 2;
  }
  return out;
}

}  // namespace

void WriteMailFile(const std::filesystem::path& path, std::size_t size, TextKind kind) {
  const std::string_view lineEnd = kind == TextKind::LineFeeds ? "\n" : "\r\n";
  const Words& words = kind == TextKind::Ascii ? kAsciiWords : kind == TextKind::Utf8 ? kUtf8Words : kWords;
  const std::string tail = WithLineEnds(kTail, lineEnd);
  // This floor keeps fill below from going negative: the rewritten head is never longer than
  // kHead, and the last line end takes at most two bytes.
  if (size < kHead.size() + tail.size() + 2) throw std::invalid_argument("mail file too small");
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  Random random;
  std::string block = WithLineEnds(kHead, lineEnd);
  std::size_t written = 0;
  const std::size_t bodyEnd = size - tail.size();
  for (;;) {
    std::string line;
    AppendBodyLine(line, random, words, lineEnd);
    // Room for one more line end is kept back for the fill line, so the loop stops at the first
    // line that would leave too little.
    if (written + block.size() + line.size() + lineEnd.size() > bodyEnd) break;
    block += line;
    if (block.size() >= (1u << 20)) {
      file.write(block.data(), static_cast<std::streamsize>(block.size()));
      written += block.size();
      block.clear();
    }
  }
  // One last line fills the body up to the exact size.
  const std::size_t fill = bodyEnd - written - block.size() - lineEnd.size();
  // For example, with bodyEnd 1000, nothing written yet, a 990-byte block and CR LF, fill is 8:
  // eight x and CR LF end the body at byte 1000.
  block.append(fill, 'x');
  block += lineEnd;
  block += tail;
  file.write(block.data(), static_cast<std::streamsize>(block.size()));
  if (!file.flush()) throw std::runtime_error("cannot write " + path.string());
  // Every figure is per byte of this size: it must be exact.
  if (written + block.size() != size) throw std::logic_error("mail file of the wrong size");
}

}  // namespace reader_tools

#include "mailfile/unicode_text.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace mailfile {
namespace {

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// What a lead byte says of its sequence: how many bytes it has, and the range
// of the second byte, which rules out overlong forms, surrogates and values
// past U+10FFFF. A length of 0: the byte starts no sequence of two or more.
struct Lead {
  std::size_t length = 0;
  unsigned char secondLow = 0x80;
  unsigned char secondHigh = 0xBF;
};

constexpr Lead LeadOf(unsigned lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2};
  if (lead == 0xE0) return {3, 0xA0};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3};
  if (lead == 0xF0) return {4, 0x90};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  if (lead >= 0xF1 && lead <= 0xF3) return {4};
  return {};
}

// LeadOf of every byte, looked up rather than worked out for each character.
constexpr std::array<Lead, 256> kLeads = [] {
  std::array<Lead, 256> leads{};
  for (unsigned byte = 0; byte < 256; ++byte) leads[byte] = LeadOf(byte);
  return leads;
}();

// The high bits of the eight bytes at `at`: 0 when all are ASCII.
std::uint64_t HighBitsOfEight(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, 8);
  return word & 0x8080808080808080u;
}

bool EightAscii(const char* at) { return HighBitsOfEight(at) == 0; }

// How many of the eight bytes at `at` are ASCII before the first that is not.
std::size_t AsciiPrefixOfEight(const char* at) {
  const std::uint64_t highBits = HighBitsOfEight(at);
  if constexpr (std::endian::native == std::endian::little) {
    return highBits == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(highBits)) / 8;
  } else {
    std::size_t ascii = 0;
    while (ascii < 8 && static_cast<unsigned char>(at[ascii]) < 0x80) ++ascii;
    return ascii;
  }
}

// Whether the bytes after a lead are the continuation bytes it wants.
bool Continues(const Lead& lead, const unsigned char* next) {
  if (next[0] < lead.secondLow || next[0] > lead.secondHigh) return false;
  for (std::size_t k = 1; k + 1 < lead.length; ++k) {
    if ((next[k] & 0xC0) != 0x80) return false;
  }
  return true;
}

// The length of the well-formed sequence that starts at bytes[at], decoded
// into codePoint; 0 when there is none.
std::size_t WellFormedSequence(std::string_view bytes, std::size_t at, char32_t& codePoint) {
  const auto leadByte = static_cast<unsigned char>(bytes[at]);
  const Lead& lead = kLeads[leadByte];
  const auto* next = reinterpret_cast<const unsigned char*>(bytes.data()) + at + 1;
  if (lead.length == 0 || bytes.size() - at < lead.length || !Continues(lead, next)) return 0;
  codePoint = leadByte & (0x7Fu >> lead.length);
  for (std::size_t k = 0; k + 1 < lead.length; ++k) codePoint = (codePoint << 6) | (next[k] & 0x3Fu);
  return lead.length;
}

}  // namespace

std::size_t WellFormedUtf8Length(std::string_view bytes, std::size_t at) {
  char32_t codePoint = 0;
  return WellFormedSequence(bytes, at, codePoint);
}

bool AppendUtf8(std::u16string& text, std::string_view bytes) {
  // No byte gives more than one unit, nor a sequence more units than bytes:
  // the text is sized once, filled, and cut to what was written.
  const std::size_t start = text.size();
  text.resize(start + bytes.size());
  char16_t* out = text.data() + start;
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  bool wellFormed = true;
  while (at < end) {
    // Most text is ASCII: eight bytes at a time are widened, and as many of
    // them kept as come before the first that is not ASCII. There is room
    // for all eight, as no byte before them gave more than one unit.
    if (end - at >= 8) {
      const std::size_t ascii = AsciiPrefixOfEight(at);
      for (std::size_t k = 0; k < 8; ++k) out[k] = static_cast<unsigned char>(at[k]);
      out += ascii;
      at += ascii;
      if (ascii == 8) continue;
    } else if (static_cast<unsigned char>(*at) < 0x80) {
      *out++ = static_cast<unsigned char>(*at++);
      continue;
    }
    // Two bytes, the most common sequence in Latin text, without the table.
    const auto lead = static_cast<unsigned char>(at[0]);
    if (lead >= 0xC2 && lead <= 0xDF && end - at >= 2 && (static_cast<unsigned char>(at[1]) & 0xC0) == 0x80) {
      *out++ = static_cast<char16_t>(((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(at[1]) & 0x3Fu));
      at += 2;
      continue;
    }
    const std::string_view rest(at, static_cast<std::size_t>(end - at));
    char32_t codePoint = 0;
    const std::size_t length = WellFormedSequence(rest, 0, codePoint);
    if (length == 0) {
      // Only this byte is replaced: the next one is looked at afresh.
      *out++ = kReplacementCharacter;
      ++at;
      wellFormed = false;
      continue;
    }
    if (codePoint < 0x10000) {
      *out++ = static_cast<char16_t>(codePoint);
    } else {
      *out++ = static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
      *out++ = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
    }
    at += length;
  }
  text.resize(static_cast<std::size_t>(out - text.data()));
  return wellFormed;
}

bool Utf8Check::Add(std::string_view bytes) {
  if (failed_) return false;
  const auto fail = [this] {
    failed_ = true;
    nonAscii_ = true;
    return false;
  };
  const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = at + bytes.size();
  // First the rest of a sequence that the last piece cut off.
  for (; remaining_ > 0 && at < end; --remaining_, ++at) {
    if (*at < low_ || *at > high_) return fail();
    low_ = 0x80;
    high_ = 0xBF;
  }
  // The loop keeps to locals, which the compiler holds in registers.
  bool nonAscii = false;
  while (at < end) {
    if (*at < 0x80) {
      ++at;
      while (end - at >= 8 && EightAscii(reinterpret_cast<const char*>(at))) at += 8;
      continue;
    }
    nonAscii = true;
    const Lead& lead = kLeads[*at];
    if (lead.length == 0) return fail();
    if (static_cast<std::size_t>(end - at) < lead.length) {
      // Cut off: the next piece holds the rest of it.
      remaining_ = lead.length - 1;
      low_ = lead.secondLow;
      high_ = lead.secondHigh;
      for (++at; at < end; ++at, --remaining_) {
        if (*at < low_ || *at > high_) return fail();
        low_ = 0x80;
        high_ = 0xBF;
      }
      break;
    }
    if (!Continues(lead, at + 1)) return fail();
    at += lead.length;
  }
  nonAscii_ = nonAscii_ || nonAscii;
  return true;
}

void AppendUtf16(std::u16string& text, std::u16string_view units) {
  for (std::size_t at = 0; at < units.size(); ++at) {
    const char16_t unit = units[at];
    if (IsHighSurrogate(unit) && at + 1 < units.size() && IsLowSurrogate(units[at + 1])) {
      text += unit;
      text += units[++at];
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      text += kReplacementCharacter;
    } else {
      text += unit;
    }
  }
}

std::string Utf8Of(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    char32_t c = text[at];
    if (IsHighSurrogate(text[at]) && at + 1 < text.size() && IsLowSurrogate(text[at + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++at] - 0xDC00);
    } else if (IsHighSurrogate(text[at]) || IsLowSurrogate(text[at])) {
      c = kReplacementCharacter;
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

}  // namespace mailfile

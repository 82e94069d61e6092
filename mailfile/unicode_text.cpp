#include "mailfile/unicode_text.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace mailfile {
namespace {

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void AppendCodePoint(std::u16string& text, char32_t codePoint) {
  if (codePoint < 0x10000) {
    text += static_cast<char16_t>(codePoint);
    return;
  }
  codePoint -= 0x10000;
  text += static_cast<char16_t>(0xD800 + (codePoint >> 10));
  text += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
}

// What a lead byte says of its sequence: how many bytes it has, and the range
// of the second byte, which rules out overlong forms, surrogates and values
// past U+10FFFF. A length of 0: the byte starts no sequence of two or more.
struct Lead {
  std::size_t length = 0;
  unsigned char secondLow = 0x80;
  unsigned char secondHigh = 0xBF;
};

Lead LeadOf(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2};
  if (lead == 0xE0) return {3, 0xA0};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3};
  if (lead == 0xF0) return {4, 0x90};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  if (lead >= 0xF1 && lead <= 0xF3) return {4};
  return {};
}

// The length of the well-formed sequence that starts at bytes[at], decoded
// into codePoint; 0 when there is none.
std::size_t WellFormedSequence(std::string_view bytes, std::size_t at, char32_t& codePoint) {
  const auto leadByte = static_cast<unsigned char>(bytes[at]);
  const Lead lead = LeadOf(leadByte);
  if (lead.length == 0 || bytes.size() - at < lead.length) return 0;
  codePoint = leadByte & (0x7Fu >> lead.length);
  for (std::size_t k = 1; k < lead.length; ++k) {
    const auto next = static_cast<unsigned char>(bytes[at + k]);
    const unsigned char low = k == 1 ? lead.secondLow : 0x80;
    const unsigned char high = k == 1 ? lead.secondHigh : 0xBF;
    if (next < low || next > high) return 0;
    codePoint = (codePoint << 6) | (next & 0x3Fu);
  }
  return lead.length;
}

}  // namespace

std::size_t WellFormedUtf8Length(std::string_view bytes, std::size_t at) {
  char32_t codePoint = 0;
  return WellFormedSequence(bytes, at, codePoint);
}

void AppendUtf8(std::u16string& text, std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      // A run of ASCII, most of a typical mail file, is widened in one go.
      std::size_t end = at + 1;
      while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) < 0x80) ++end;
      const std::size_t start = text.size();
      text.resize(start + (end - at));
      for (std::size_t k = at; k < end; ++k) text[start + (k - at)] = static_cast<char16_t>(bytes[k]);
      at = end;
      continue;
    }
    char32_t codePoint = 0;
    const std::size_t length = WellFormedSequence(bytes, at, codePoint);
    if (length == 0) {
      // Only this byte is replaced: the next one is looked at afresh.
      text += kReplacementCharacter;
      ++at;
      continue;
    }
    AppendCodePoint(text, codePoint);
    at += length;
  }
}

bool Utf8Check::Add(std::string_view bytes) {
  const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = at + bytes.size();
  while (!failed_ && at < end) {
    if (remaining_ > 0) {
      if (*at < low_ || *at > high_) {
        failed_ = true;
        break;
      }
      --remaining_;
      low_ = 0x80;
      high_ = 0xBF;
      ++at;
      continue;
    }
    if (*at < 0x80) {
      // Most text is ASCII: eight bytes at a time while none has its high bit set.
      std::uint64_t word;
      while (end - at >= 8 && (std::memcpy(&word, at, 8), (word & 0x8080808080808080u) == 0)) at += 8;
      while (at < end && *at < 0x80) ++at;
      continue;
    }
    const Lead lead = LeadOf(*at);
    nonAscii_ = true;
    if (lead.length == 0) {
      failed_ = true;
      break;
    }
    remaining_ = lead.length - 1;
    low_ = lead.secondLow;
    high_ = lead.secondHigh;
    ++at;
  }
  return !failed_;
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

}  // namespace mailfile

/*
 * Turns values into the journal's ASCII text. QuoteText escapes every character outside printable
 * ASCII, and JournalText switches to a length and an FNV-1a digest beyond the limit. Unescape
 * reverses QuoteText's escapes for the settings file, and VarTypeName and Hex name VARIANT types
 * and write 32-bit numbers. One escape table serves both directions, so QuoteText and Unescape
 * agree.
 */
#include "journal_text.h"

#include <algorithm>
#include <cwchar>
#include <iterator>

namespace standins {

namespace {

// Texts longer than this are journalled by length and digest, so that a
// mail file of hundreds of megabytes does not make a journal line of a gigabyte.
constexpr std::size_t kLongestQuotedText = std::size_t{4} << 20;

// The characters QuoteText writes as a backslash and a letter.
struct Escape {
  wchar_t raw;
  wchar_t letter;
};
// QuoteText reads it from raw to letter, Unescape from letter to raw.
constexpr Escape kEscapes[] = {{L'\\', L'\\'}, {L'"', L'"'},  {L'\r', L'r'},
                               {L'\n', L'n'},  {L'\t', L't'}, {L'\0', L'0'}};

struct TypeName {
  int type;
  const wchar_t* name;
};
// A type missing here is written as "VT_" and its number.
constexpr TypeName kTypeNames[] = {{VT_EMPTY, L"VT_EMPTY"},     {VT_NULL, L"VT_NULL"},
                                   {VT_I2, L"VT_I2"},           {VT_I4, L"VT_I4"},
                                   {VT_R4, L"VT_R4"},           {VT_R8, L"VT_R8"},
                                   {VT_CY, L"VT_CY"},           {VT_DATE, L"VT_DATE"},
                                   {VT_BSTR, L"VT_BSTR"},       {VT_DISPATCH, L"VT_DISPATCH"},
                                   {VT_ERROR, L"VT_ERROR"},     {VT_BOOL, L"VT_BOOL"},
                                   {VT_VARIANT, L"VT_VARIANT"}, {VT_UNKNOWN, L"VT_UNKNOWN"},
                                   {VT_I1, L"VT_I1"},           {VT_UI1, L"VT_UI1"},
                                   {VT_UI2, L"VT_UI2"},         {VT_UI4, L"VT_UI4"},
                                   {VT_INT, L"VT_INT"},         {VT_UINT, L"VT_UINT"}};

}  // namespace

std::wstring QuoteText(std::wstring_view text) {
  std::wstring out = L"\"";
  for (const wchar_t c : text) {
    const auto escape = std::ranges::find(kEscapes, c, &Escape::raw);
    if (escape != std::end(kEscapes)) {
      out += L'\\';
      out += escape->letter;
    } else if (c < 0x20 || c > 0x7E) {
      wchar_t code[8];
      std::swprintf(code, 8, L"\\u%04X", static_cast<unsigned>(c));
      out += code;
    } else {
      out += c;
    }
  }
  out += L'"';
  return out;
}

void TextDigest::Add(std::wstring_view text) {
  for (const wchar_t c : text) {
    // XOR first, then multiply: that order is what makes it FNV-1a. Feeding a text in pieces gives
    // the same value as feeding it whole.
    hash_ ^= static_cast<unsigned long>(static_cast<unsigned short>(c));
    // The mask keeps the hash at 32 bits where unsigned long is wider.
    hash_ = (hash_ * 16777619ul) & 0xFFFFFFFFul;
  }
}

std::wstring SummaryText(std::size_t length, unsigned long digest) {
  return L"{length " + std::to_wstring(length) + L", fnv1a " + Hex(digest) + L"}";
}

std::wstring JournalText(std::wstring_view text) {
  // The limit is 4 << 20 = 4,194,304 characters.
  if (text.size() <= kLongestQuotedText) return QuoteText(text);
  TextDigest digest;
  digest.Add(text);
  return SummaryText(text.size(), digest.Value());
}

std::wstring Unescape(std::wstring_view text) {
  std::wstring out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash at the very end is kept as it is.
    if (text[i] != L'\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const wchar_t next = text[++i];
    if (next == L'u') {
      const std::wstring_view code = text.substr(i + 1, 4);
      const std::size_t digits = std::min(code.find_first_not_of(L"0123456789abcdefABCDEF"), code.size());
      out += static_cast<wchar_t>(std::wcstoul(std::wstring(code.substr(0, digits)).c_str(), nullptr, 16));
      i += digits;
      continue;
    }
    const auto escape = std::ranges::find(kEscapes, next, &Escape::letter);
    // An unknown letter stands for itself: "\q" gives 'q'.
    out += escape != std::end(kEscapes) ? escape->raw : next;
  }
  return out;
}

std::wstring VarTypeName(VARTYPE type) {
  std::wstring prefix;
  if ((type & VT_BYREF) != 0) prefix += L"VT_BYREF|";
  if ((type & VT_ARRAY) != 0) prefix += L"VT_ARRAY|";
  const auto named = std::ranges::find(kTypeNames, type & VT_TYPEMASK, &TypeName::type);
  if (named != std::end(kTypeNames)) return prefix + named->name;
  // For example, VT_BYREF|VT_ARRAY|VT_I4 gives "VT_BYREF|VT_ARRAY|VT_I4".
  return prefix + L"VT_" + std::to_wstring(type & VT_TYPEMASK);
}

std::wstring Hex(unsigned long value) {
  wchar_t text[16];
  // For example, 10 gives "0x0000000A".
  std::swprintf(text, 16, L"0x%08lX", value);
  return text;
}

}  // namespace standins

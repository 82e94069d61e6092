// How the stand-ins write values into their journal: plain ASCII, every
// control character, NUL and non-ASCII character escaped, so that a test can
// compare a journal line with the value it expects character for character.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace standins {

// The text in double quotes: \\ \" \r \n \t \0 and \uXXXX for everything
// else outside printable ASCII.
std::wstring QuoteText(std::wstring_view text);

// FNV-1a over the UTF-16 code units, fed in pieces.
class TextDigest {
 public:
  void Add(std::wstring_view text);
  unsigned long Value() const { return hash_; }

 private:
  unsigned long hash_ = 2166136261ul;
};

// "{length N, fnv1a 0xXXXXXXXX}": the journal's form of a text too long to quote.
std::wstring SummaryText(std::size_t length, unsigned long digest);

// QuoteText up to 4M characters, SummaryText beyond.
std::wstring JournalText(std::wstring_view text);

// The inverse of the escapes of QuoteText, without the quotes; used for the
// settings file, where descriptions may hold any character.
std::wstring Unescape(std::wstring_view text);

// "VT_BYREF|VT_BSTR", "VT_I2", "VT_DISPATCH", ...
std::wstring VarTypeName(VARTYPE type);

// "0x8001010A": an HRESULT, SCODE or digest as the journal and the settings
// file write it, all 32 bits in eight digits.
std::wstring Hex(unsigned long value);

}  // namespace standins

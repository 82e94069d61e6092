/*
 * Converts between wide strings and byte strings. Narrow keeps each character's low byte. Encoded
 * and FromUtf8 first ask Windows for the converted size, then convert into a buffer of exactly
 * that size.
 */
#include "text.h"

#include <windows.h>

namespace wine_tests {

std::string Narrow(std::wstring_view text) {
  std::string bytes;
  // Keeps the low eight bits of each character; anything above them is dropped.
  for (const wchar_t c : text) bytes += static_cast<char>(c);
  return bytes;
}

std::string Encoded(std::wstring_view text, unsigned codePage) {
  // Returns early because the size query fails when given a zero length.
  if (text.empty()) return {};
  const int size =
      WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

std::string ToUtf8(std::wstring_view text) { return Encoded(text, CP_UTF8); }

std::wstring FromUtf8(std::string_view text) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

}  // namespace wine_tests

// Text conversions of the Wine tests. Wide and UTF-16 strings are the
// programs' own conversions (wide_text.h).
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/wide_text.h"

namespace wine_tests {

using platform::win32::FromWide;
using platform::win32::ToWide;

// Each character as one byte: the plain ASCII of an 8-bit mail file or of a
// test's message.
std::string Narrow(std::wstring_view text);

// Text in a code page, as a mail file holds it.
std::string Encoded(std::wstring_view text, unsigned codePage);
// UTF-8, as the stand-ins' journal and settings file hold text.
std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);

}  // namespace wine_tests

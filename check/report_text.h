// How the report shows text: control characters named, a long text cut
// short, a count with its noun.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace check {

// Values and sample words longer than this are shown cut short.
inline constexpr std::size_t kShownLength = 160;

std::u16string Hex(unsigned value, std::size_t digits);
// "1 line", "2 lines".
std::u16string Counted(std::uint64_t count, std::u16string_view thing);
bool IsBlankOrTab(char16_t c);
// Text as the report shows it: control characters and a byte-order mark
// named (<TAB>, <U+001A>, <U+FEFF>), a long text cut short.
std::u16string Shown(std::u16string_view text);
// Shown, in double quotes, with the length of a text cut short.
std::u16string Quoted(std::u16string_view text);

}  // namespace check

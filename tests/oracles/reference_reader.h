// The mail file's rules written once more, from the format's description
// rather than from the programs' reader: what a file's bytes must give. The
// fuzz target and the end-to-end cases hold the reader to it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace oracles {

struct ReferenceFields {
  std::u16string address;
  std::u16string subject;
  std::u16string body;
  std::vector<std::u16string> attachments{};
  std::u16string copyTo{};
  std::u16string blindCopyTo{};
};

// Text as UTF-16 little-endian after its mark FF FE, as PowerShell's Out-File writes it.
std::string Utf16Le(std::u16string_view text);

// Windows-1252, its five unassigned bytes as the C1 controls of their numbers.
std::u16string FromWindows1252(std::string_view bytes);

// The file's bytes as characters: after the mark EF BB BF as UTF-8, after
// FF FE as UTF-16 little-endian, after FE FF big-endian; without a mark as
// UTF-8 when all of it is well-formed UTF-8 and a byte at least is above
// 0x7F, otherwise as Windows-1252. Every byte outside a well-formed UTF-8
// sequence, a surrogate without its partner and a last odd byte of UTF-16
// become U+FFFD.
std::u16string ReferenceText(std::string_view bytes);

// The values of the six sections. In a text that holds a CR, CR or CR LF
// ends a line and a lone LF is a character of its line; in one without, LF
// ends a line. A marker line is the marker exactly. A line of the body adds
// itself and a CR to it; an attachment line that is not empty adds an
// attachment unless one of the same path came before; any other line that is
// not empty replaces the value of its section; lines above the first marker
// count for nothing.
ReferenceFields ReferenceRead(std::string_view bytes);

}  // namespace oracles

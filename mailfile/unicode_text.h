// The Unicode encodings a mail file can be read in, decoded one line at a
// time. Every unit that is not valid in its encoding becomes U+FFFD: the
// text never fails to decode and loses no character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mailfile {

inline constexpr char16_t kReplacementCharacter = u'\uFFFD';

// Each byte that does not belong to a well-formed UTF-8 sequence (a stray
// continuation byte, a sequence cut short, an overlong form, a surrogate or a
// value past U+10FFFF) becomes one U+FFFD. Gives whether every byte was
// well-formed UTF-8 (a sequence cut short at the end is not).
bool AppendUtf8(std::u16string& text, std::string_view bytes);

// The length of the well-formed UTF-8 sequence of two to four bytes that
// starts at bytes[at]; 0 when there is none (ASCII included).
std::size_t WellFormedUtf8Length(std::string_view bytes, std::size_t at);

// Whether bytes given piece by piece are, all together, well-formed UTF-8 as
// AppendUtf8 takes it, and whether any of them is above 0x7F.
class Utf8Check {
 public:
  // Takes the next piece; false from the first byte that is not UTF-8 on.
  bool Add(std::string_view bytes);
  // After the last piece: every byte UTF-8, and no sequence cut short at the end.
  bool WellFormed() const { return !failed_ && remaining_ == 0; }
  bool NonAscii() const { return nonAscii_; }

 private:
  bool failed_ = false;
  bool nonAscii_ = false;
  std::size_t remaining_ = 0;  // continuation bytes the current sequence still needs
  unsigned char low_ = 0x80;   // the range of the next of them
  unsigned char high_ = 0xBF;
};

// A surrogate without its partner becomes U+FFFD.
void AppendUtf16(std::u16string& text, std::u16string_view units);

// UTF-8 of text; a lone surrogate becomes U+FFFD.
std::string Utf8Of(std::u16string_view text);

}  // namespace mailfile

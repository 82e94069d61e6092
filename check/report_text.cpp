/*
 * Formats text for the report: hex digits, counted nouns, and control characters named in angle
 * brackets, with long values cut at kShownLength.
 */
#include "check/report_text.h"

#include "platform/failure.h"

namespace check {

using platform::DecimalDigits;

std::u16string Hex(unsigned value, std::size_t digits) {
  std::u16string text(digits, u'0');
  // Digits fill from the right, one nibble each, so Hex(0x1A, 4) is "001A" and any digits above
  // the count asked for are dropped.
  for (std::size_t at = text.size(); at-- > 0; value >>= 4) text[at] = u"0123456789ABCDEF"[value & 0xF];
  return text;
}

std::u16string Counted(std::uint64_t count, std::u16string_view thing) {
  return DecimalDigits(count) + u" " + std::u16string(thing) + (count == 1 ? u"" : u"s");
}

bool IsBlankOrTab(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string Shown(std::u16string_view text) {
  std::u16string shown;
  // The cut is made before characters are named, so a shown value can run past kShownLength once
  // tags are added.
  for (const char16_t c : text.substr(0, kShownLength)) {
    if (c == u'\t') {
      shown += u"<TAB>";
    } else if (c == u'\n') {
      shown += u"<LF>";
    } else if (c == u'\0') {
      shown += u"<NUL>";
    } else if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == u'\uFEFF') {
      shown += u"<U+" + Hex(c, 4) + u">";
    } else {
      shown += c;
    }
  }
  if (text.size() > kShownLength) shown += u"...";
  return shown;
}

std::u16string Quoted(std::u16string_view text) {
  std::u16string quoted(1, u'"');
  quoted += Shown(text);
  quoted += u'"';
  // Only a text that was cut gets its length: 200 characters ends in "..." followed by (200
  // characters).
  if (text.size() > kShownLength) quoted += u" (" + Counted(text.size(), u"character") + u")";
  return quoted;
}

}  // namespace check

#include "routes/recipients.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace routes {
namespace {

constexpr std::size_t kNone = std::u16string_view::npos;

bool IsBlank(char16_t unit) { return unit == u' ' || unit == u'\t'; }

std::u16string_view WithoutOuterBlanks(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The first wanted that is neither inside double quotes (where a backslash
// escapes the next character) nor inside angle brackets; kNone when there is
// none, or when a quote or bracket is left open before it.
std::size_t FindOutside(std::u16string_view text, char16_t wanted) {
  bool quoted = false;
  bool bracketed = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char16_t unit = text[at];
    if (quoted) {
      if (unit == u'\\') {
        ++at;
      } else if (unit == u'"') {
        quoted = false;
      }
    } else if (bracketed) {
      bracketed = unit != u'>';
    } else if (unit == wanted) {
      return at;
    } else {
      quoted = unit == u'"';
      bracketed = unit == u'<';
    }
  }
  return kNone;
}

bool IsAddress(std::u16string_view text) {
  const std::size_t at = text.find(u'@');
  return at != kNone && at > 0 && at + 1 < text.size() && text.find(u'@', at + 1) == kNone &&
         std::none_of(text.begin(), text.end(),
                      [](char16_t unit) { return IsBlank(unit) || unit == u'<' || unit == u'>'; });
}

// A display name as RFC 5322 reads a phrase: its quoted strings without
// their quotes, a backslash in them taking the next character as it is.
std::u16string DisplayName(std::u16string_view text) {
  std::u16string name;
  bool quoted = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == u'"') {
      quoted = !quoted;
    } else {
      if (quoted && text[at] == u'\\' && at + 1 < text.size()) ++at;
      name += text[at];
    }
  }
  return quoted ? std::u16string(text) : name;
}

Recipient RecipientOf(std::u16string_view part) {
  const std::size_t open = FindOutside(part, u'<');
  if (open != kNone && part.back() == u'>') {
    const std::u16string_view address = WithoutOuterBlanks(part.substr(open + 1, part.size() - open - 2));
    if (IsAddress(address)) return {DisplayName(WithoutOuterBlanks(part.substr(0, open))), std::u16string(address)};
  }
  if (IsAddress(part)) return {u"", std::u16string(part)};
  return {DisplayName(part), u""};
}

}  // namespace

std::vector<Recipient> SplitRecipients(std::u16string_view value) {
  std::vector<Recipient> recipients;
  while (!value.empty()) {
    const std::size_t end = std::min(FindOutside(value, u';'), value.size());
    const std::u16string_view part = WithoutOuterBlanks(value.substr(0, end));
    value.remove_prefix(std::min(end + 1, value.size()));
    if (part.empty()) continue;
    Recipient recipient = RecipientOf(part);
    if (!recipient.name.empty() || !recipient.address.empty()) recipients.push_back(std::move(recipient));
  }
  return recipients;
}

}  // namespace routes

#include "platform/attachment_path.h"

namespace platform {

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

bool IsFullyQualified(std::u16string_view path) {
  if (path.starts_with(u"\\\\")) return true;
  return path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == u':' && path[2] == u'\\';
}

std::u16string AttachmentPathForClient(AttachmentLookup& lookup, const std::u16string& path) {
  if (IsFullyQualified(path)) return path;
  return lookup.FullPathName(path);
}

}  // namespace platform

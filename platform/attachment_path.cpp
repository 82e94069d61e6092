/*
 * Picks the attachment path a mail client gets: fully qualified ones unchanged, others resolved
 * through the lookup.
 */
#include "platform/attachment_path.h"

namespace platform {

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

bool IsPathSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsFullyQualified(std::u16string_view path) {
  if (path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1])) return true;
  // "C:file" lacks the separator after the colon, so it counts as relative and is resolved.
  return path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == u':' && IsPathSeparator(path[2]);
}

std::u16string AttachmentPathForClient(AttachmentLookup& lookup, const std::u16string& path) {
  if (IsFullyQualified(path)) return path;
  return lookup.FullPathName(path);
}

}  // namespace platform

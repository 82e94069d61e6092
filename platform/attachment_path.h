// The attachment path as a mail client in a process of its own needs it.
#pragma once

#include <string>
#include <string_view>

#include "platform/desktop.h"

namespace platform {

// A letter that can name a drive, A to Z in either case.
bool IsDriveLetter(char16_t c);

// \ or /, which the Windows file functions take alike.
bool IsPathSeparator(char16_t c);

// True for a path that names the same file from any current folder: a drive
// letter, colon and separator ("C:\", "C:/"), or two separators (a network
// share, "\\?\" and "\\.\").
bool IsFullyQualified(std::u16string_view path);

// The path to hand the mail client for an attachment that passed the lookup:
// a fully qualified one exactly as written, any other as the full path of the
// file the lookup found, resolved against this program's current folder.
std::u16string AttachmentPathForClient(AttachmentLookup& lookup, const std::u16string& path);

}  // namespace platform

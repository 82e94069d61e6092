// Writes realistic mail files of an exact size for timing the reader: a few
// header sections, then a body of lines of 20 to 100 characters (Windows-1252,
// CR LF, some empty), then the attachment. The same size gives the same bytes
// on every platform.
#pragma once

#include <cstddef>
#include <filesystem>

namespace reader_tools {

// The text of the file: the same words in Windows-1252 with CR LF, in plain
// ASCII, in UTF-8 without mark, or in Windows-1252 with LF alone.
enum class TextKind { Windows1252, Ascii, Utf8, LineFeeds };

void WriteMailFile(const std::filesystem::path& path, std::size_t size, TextKind kind = TextKind::Windows1252);

}  // namespace reader_tools

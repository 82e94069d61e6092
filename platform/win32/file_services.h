// The file system as the logic uses it: the file-name lookup, the mail file
// opened for sequential reading, and text in the system's ANSI code page.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/desktop.h"

namespace platform::win32 {

// What the lookup finds at a path: the name of the first normal file, or why
// there is none.
struct NormalFileLookup {
  std::u16string name;  // "" when there is none
  NoFile whyNone = NoFile::Missing;
};
NormalFileLookup LookUpNormalFile(std::u16string_view path);

// Whether a file with these attributes is one the lookup takes: neither a
// folder nor hidden nor a system file.
bool IsNormalFile(DWORD attributes);

// GetFullPathNameW of path.
std::u16string FullPathName(std::u16string_view path);
// The same, "" when the system can make none (blanks only, say).
std::wstring FullPathOf(const std::wstring& path);

// The system treats a name like NUL or COM1.txt in any folder as the device;
// its full path name then lies in the device namespace, \\.\NUL.
bool NamesDevice(const std::wstring& path);

std::unique_ptr<InputFile> OpenFileForInput(std::u16string_view path);

// codePage: the system's ANSI code page unless another is named.
void AppendFromAnsiCodePage(std::u16string& text, std::string_view bytes, unsigned codePage = 0);

}  // namespace platform::win32

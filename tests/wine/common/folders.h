// Scratch folders of the Wine tests.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace wine_tests {

// The full path of the executable or DLL this code is linked into.
std::wstring ModulePath();
// Its folder, without a trailing backslash.
std::wstring ModuleFolder();

// Removes folder and everything in it, read-only entries included; what
// cannot be removed stays, so a test never fails in its clean-up.
void DeleteTree(const std::wstring& folder);

// The whole file; nothing when it cannot be opened.
std::string ReadBytes(const std::wstring& path);
// The file made anew with these bytes; false when that fails.
bool WriteBytes(const std::wstring& path, std::string_view bytes);

// A folder for the files one test makes.
class ScratchFolder {
 public:
  // A fresh folder in the system's temporary folder, removed with all it
  // holds when the owner goes.
  ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();

  const std::wstring& Folder() const { return path_; }
  // The folder's path followed by a backslash and name; the folder's own for no name.
  std::wstring Path(std::wstring_view name = L"") const;
  // Writes a file of these bytes, gives it these attributes and returns its
  // path; throws std::runtime_error when the file cannot be made.
  std::wstring Write(std::wstring_view name, std::string_view bytes = "",
                     DWORD attributes = FILE_ATTRIBUTE_NORMAL) const;
  // A file the file-name lookup must skip: hidden (set as an attribute, or
  // by a leading dot where the file system keeps no attributes).
  std::wstring WriteHidden(std::wstring_view name, std::string_view bytes) const;
  std::wstring MakeFolder(std::wstring_view name) const;

 protected:
  // The folder at path, emptied first and kept when the owner goes, for a
  // look at what a run left there.
  explicit ScratchFolder(std::wstring path);

 private:
  std::wstring path_;
  bool removeAtEnd_ = true;
};

}  // namespace wine_tests

/*
 * Win32 file helpers for the Wine tests. They read and write whole files, find this module's path,
 * and delete folder trees. ScratchFolder owns one folder per test: it is created in the temporary
 * folder and deleted with everything in it when the object goes, unless the protected constructor
 * keeps it for inspection.
 */
#include "folders.h"

#include <stdexcept>

#include "platform/win32/owners.h"

namespace wine_tests {

using platform::win32::UniqueHandle;

// When the file cannot be opened, the loop never runs and the result is empty. Otherwise the file
// is read in 4096-byte chunks until ReadFile reports 0 bytes. The share flags let it read a file
// that another handle holds open.
std::string ReadBytes(const std::wstring& path) {
  const UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  std::string bytes;
  char buffer[4096];
  DWORD read = 0;
  while (file.Valid() && ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0) {
    bytes.append(buffer, read);
  }
  return bytes;
}

// CREATE_ALWAYS truncates an existing file. The call succeeds only when every byte was written.
bool WriteBytes(const std::wstring& path, std::string_view bytes) {
  const UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  return file.Valid() && WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

std::wstring ModulePath() {
  // Any address inside this module names it: the executable or the DLL.
  static const char anchor = 0;
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&anchor), &module);
  // GetModuleFileNameW returns the buffer size when it cuts the path short, so a length equal to
  // the size doubles the buffer, 260 to 520 and so on, and tries again.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) return path.substr(0, length);
    path.resize(path.size() * 2);
  }
}

std::wstring ModuleFolder() {
  const std::wstring path = ModulePath();
  // Without a backslash, find_last_of gives npos and substr returns the whole path.
  return path.substr(0, path.find_last_of(L'\\'));
}

void DeleteTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found{};
  const platform::win32::UniqueFindHandle search(FindFirstFileW((folder + L"\\*").c_str(), &found));
  if (search.Valid()) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      // Clears read-only first, so that DeleteFileW and RemoveDirectoryW can remove the entry.
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        DeleteTree(path);
      else
        DeleteFileW(path.c_str());
    } while (FindNextFileW(search.Get(), &found));
  }
  // Runs after the contents are gone, and fails without a word if anything stayed.
  RemoveDirectoryW(folder.c_str());
}

ScratchFolder::ScratchFolder() {
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  // GetTempPathW ends its path with a backslash, so the name is appended directly. The process id
  // and tick count keep folders of separate runs apart.
  path_ = std::wstring(temp) + L"qz-scratch-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
          std::to_wstring(GetTickCount());
  if (!CreateDirectoryW(path_.c_str(), nullptr)) throw std::runtime_error("cannot create the scratch folder");
}

// An existing folder at path is emptied by deleting and recreating it. removeAtEnd_ is false so
// that the destructor leaves it.
ScratchFolder::ScratchFolder(std::wstring path) : path_(std::move(path)), removeAtEnd_(false) {
  DeleteTree(path_);
  CreateDirectoryW(path_.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() {
  if (removeAtEnd_) DeleteTree(path_);
}

std::wstring ScratchFolder::Path(std::wstring_view name) const {
  return name.empty() ? path_ : path_ + L"\\" + std::wstring(name);
}

std::wstring ScratchFolder::Write(std::wstring_view name, std::string_view bytes, DWORD attributes) const {
  const std::wstring path = Path(name);
  if (!WriteBytes(path, bytes)) throw std::runtime_error("cannot write a scratch file");
  // Attributes are set only after the bytes are written, and only when they differ from normal;
  // the result is not checked.
  if (attributes != FILE_ATTRIBUTE_NORMAL) SetFileAttributesW(path.c_str(), attributes);
  return path;
}

std::wstring ScratchFolder::WriteHidden(std::wstring_view name, std::string_view bytes) const {
  std::wstring path = Write(name, bytes, FILE_ATTRIBUTE_HIDDEN);
  // If the hidden attribute did not stick, the file is deleted and written again under a leading
  // dot, and that path is returned.
  if ((GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_HIDDEN) != 0) return path;
  DeleteFileW(path.c_str());
  return Write(L"." + std::wstring(name), bytes);
}

std::wstring ScratchFolder::MakeFolder(std::wstring_view name) const {
  const std::wstring path = Path(name);
  // The result is ignored, so a folder that already exists returns the same path.
  CreateDirectoryW(path.c_str(), nullptr);
  return path;
}

}  // namespace wine_tests

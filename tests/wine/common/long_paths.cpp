#include "long_paths.h"

#include <windows.h>

namespace wine_tests {

std::wstring MakeLongFolder(const std::wstring& parent) {
  std::wstring folder = parent;
  while (folder.size() < 300) {
    folder += L"\\a-folder-name-of-forty-characters-long-x";
    if (!CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return L"";
  }
  return folder;
}

}  // namespace wine_tests

/*
 * Loads the DLL by full path from the system folder; if that folder's name does not fit MAX_PATH,
 * module_ stays empty.
 */
#include "platform/win32/system_library.h"

#include <string>

namespace platform::win32 {

SystemLibrary::SystemLibrary(const wchar_t* fileName) {
  std::wstring path(MAX_PATH, L'\0');
  const UINT length = GetSystemDirectoryW(path.data(), static_cast<UINT>(path.size()));
  if (length == 0 || length >= path.size()) return;
  path.resize(length);
  module_.Reset(LoadLibraryW((path + L'\\' + fileName).c_str()));
}

}  // namespace platform::win32

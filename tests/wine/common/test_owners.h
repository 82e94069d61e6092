// Owners of what the tests and stand-ins hold beyond the programs' own
// (platform/win32/owners.h): registry keys and loaded modules.
#pragma once

#include <windows.h>

#include "platform/win32/owners.h"

namespace wine_tests {

inline void CloseKey(HKEY key) { RegCloseKey(key); }
inline void Unload(HMODULE module) { FreeLibrary(module); }

using UniqueKey = platform::win32::UniqueResource<HKEY, CloseKey>;
using UniqueModule = platform::win32::UniqueResource<HMODULE, Unload>;

}  // namespace wine_tests

// A DLL of the system that a program loads where it first needs it rather
// than importing it: Windows loads and starts every imported DLL before the
// program's first line runs, whether the program then uses it or not.
#pragma once

#include <windows.h>

#include "platform/win32/owners.h"

namespace platform::win32 {

class SystemLibrary {
 public:
  // Loads fileName from the system folder, never from the program's own.
  explicit SystemLibrary(const wchar_t* fileName);

  // The function the DLL exports as name, as a pointer of Function's type;
  // null when the DLL did not load or exports no such function.
  template <class Function>
  Function* Find(const char* name) const {
    if (!module_) return nullptr;
    // void (*)() converts to and from any function pointer type.
    return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(GetProcAddress(module_.Get(), name)));
  }

 private:
  UniqueModule module_;
};

}  // namespace platform::win32

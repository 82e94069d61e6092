// COM classes the Wine tests register: the test servers of the desktop tests
// and the stand-in mail clients.
//
// The keys go to HKEY_CLASSES_ROOT, which on Wine is the machine's
// Software\Classes: Wine's COM reads its classes from there only and ignores
// per-user classes in HKCU\Software\Classes.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <string>

namespace wine_tests {

// "{xxxxxxxx-xxxx-...}"
std::wstring GuidText(const GUID& guid);

// Sets a text value of a key under HKEY_CLASSES_ROOT, making the key as
// needed (valueName null: the default value); false when the registry refuses.
bool SetClassesValue(const std::wstring& keyPath, const wchar_t* valueName, const std::wstring& value);
// Removes a key under HKEY_CLASSES_ROOT with everything below it.
void DeleteClassesKey(const std::wstring& keyPath);

// A ProgID and its class, with a server entry ("LocalServer32" or
// "InprocServer32", or none), removed again by the destructor. Throws
// std::runtime_error when the registry refuses.
class ClassRegistration {
 public:
  ClassRegistration(const std::wstring& progId, const GUID& classId, const std::wstring& serverKind,
                    const std::wstring& serverPath);
  ClassRegistration(const ClassRegistration&) = delete;
  ClassRegistration& operator=(const ClassRegistration&) = delete;
  ~ClassRegistration();

 private:
  std::wstring progIdKey_;
  std::wstring classKey_;
};

// A class object served from this process while the owner lives.
class ClassObjectRegistration {
 public:
  ClassObjectRegistration(const GUID& classId, IUnknown* factory);
  ClassObjectRegistration(const ClassObjectRegistration&) = delete;
  ClassObjectRegistration& operator=(const ClassObjectRegistration&) = delete;
  ~ClassObjectRegistration();

 private:
  DWORD cookie_ = 0;
};

}  // namespace wine_tests

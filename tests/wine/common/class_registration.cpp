/*
 * Writes and removes COM class keys under HKEY_CLASSES_ROOT for the Wine tests. ClassRegistration
 * writes ProgID\CLSID, CLSID\{guid} and an optional server subkey when it is built, and deletes
 * both trees when it goes. ClassObjectRegistration registers a class object with COM and revokes
 * it in its destructor.
 */
#include "class_registration.h"

#include <stdexcept>

#include "platform/win32/owners.h"

namespace wine_tests {

namespace {

void SetOrThrow(const std::wstring& keyPath, const std::wstring& value) {
  if (!SetClassesValue(keyPath, nullptr, value)) throw std::runtime_error("cannot write a registry key");
}

}  // namespace

std::wstring GuidText(const GUID& guid) {
  wchar_t text[64] = {};
  // 64 characters hold the braced GUID text and its terminator; the count returned is not checked.
  StringFromGUID2(guid, text, 64);
  return text;
}

bool SetClassesValue(const std::wstring& keyPath, const wchar_t* valueName, const std::wstring& value) {
  platform::win32::UniqueRegistryKey key;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  // The byte size counts the terminating null, as a REG_SZ value carries it.
  return RegSetValueExW(key.Get(), valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// The result is ignored, so a key that is already gone causes no error.
void DeleteClassesKey(const std::wstring& keyPath) { RegDeleteTreeW(HKEY_CLASSES_ROOT, keyPath.c_str()); }

ClassRegistration::ClassRegistration(const std::wstring& progId, const GUID& classId, const std::wstring& serverKind,
                                     const std::wstring& serverPath)
    : progIdKey_(progId), classKey_(L"CLSID\\" + GuidText(classId)) {
  SetOrThrow(progIdKey_ + L"\\CLSID", GuidText(classId));
  SetOrThrow(classKey_, progId);
  if (!serverKind.empty()) SetOrThrow(classKey_ + L"\\" + serverKind, serverPath);
}

ClassRegistration::~ClassRegistration() {
  DeleteClassesKey(progIdKey_);
  DeleteClassesKey(classKey_);
}

ClassObjectRegistration::ClassObjectRegistration(const GUID& classId, IUnknown* factory) {
  // Registered for both in-process and local activation and for many uses; cookie_ is what the
  // destructor revokes.
  if (FAILED(CoRegisterClassObject(classId, factory, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE,
                                   &cookie_))) {
    throw std::runtime_error("cannot register the class object");
  }
}

ClassObjectRegistration::~ClassObjectRegistration() { CoRevokeClassObject(cookie_); }

}  // namespace wine_tests

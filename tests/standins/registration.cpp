#include "registration.h"

#include <algorithm>

#include "class_registration.h"
#include "same_name.h"
#include "platform/win32/owners.h"

namespace standins {
namespace {

using wine_tests::DeleteClassesKey;
using wine_tests::GuidText;
using wine_tests::SetClassesValue;
using UniqueKey = platform::win32::UniqueRegistryKey;

constexpr wchar_t kMailClients[] = L"Software\\Clients\\Mail";
constexpr wchar_t kAppPaths[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths";
constexpr wchar_t kOlk[] = L"olk.exe";

constexpr StandinClass kNotesClasses[] = {
    {L"NotesSession", L"Notes.NotesSession", L"Notes stand-in session"},
    {L"NotesUIWorkspace", L"Notes.NotesUIWorkspace", L"Notes stand-in workspace"},
};

constexpr StandinClass kOutlookClasses[] = {
    {L"Application", L"Outlook.Application", L"Outlook stand-in application"},
};

void Unregister(const StandinClass& standin) {
  // The CLSID key is deleted before the ProgID key because the ProgID\CLSID value is the only way
  // to find it; in the other order the CLSID key would be left behind with nothing naming it.
  if (const std::optional<CLSID> clsid = RegisteredClsid(standin)) {
    DeleteClassesKey(L"CLSID\\" + GuidText(*clsid));
  }
  DeleteClassesKey(std::wstring(standin.progId));
}

bool Register(const StandinClass& standin, const std::wstring& serverPath, ServerKind kind) {
  // Each registration makes a new identifier, so without this step the previous CLSID key would
  // stay in the registry next to the new one.
  Unregister(standin);
  CLSID clsid{};
  if (FAILED(CoCreateGuid(&clsid))) return false;
  const std::wstring clsidKey = L"CLSID\\" + GuidText(clsid);
  const std::wstring progIdKey(standin.progId);
  // LocalServer32 holds a command line, so the executable path is quoted to keep a path with
  // spaces whole; InprocServer32 takes the bare DLL path and also gets ThreadingModel Apartment.
  const bool server = kind == ServerKind::Local
                          ? SetClassesValue(clsidKey + L"\\LocalServer32", nullptr, L"\"" + serverPath + L"\"")
                          : SetClassesValue(clsidKey + L"\\InprocServer32", nullptr, serverPath) &&
                                SetClassesValue(clsidKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment");
  // The chain stops at the first refused write and returns false; the keys written before it are
  // not removed here.
  return server && SetClassesValue(clsidKey, nullptr, std::wstring(standin.description)) &&
         SetClassesValue(clsidKey + L"\\ProgID", nullptr, progIdKey) &&
         SetClassesValue(progIdKey, nullptr, std::wstring(standin.description)) &&
         SetClassesValue(progIdKey + L"\\CLSID", nullptr, GuidText(clsid));
}

// Both RegistryView values are KEY_WOW64_* flags, so for example KEY_SET_VALUE | KEY_WOW64_32KEY
// opens the WOW6432Node side of HKLM\Software.
REGSAM Access(REGSAM access, RegistryView view) { return access | static_cast<REGSAM>(view); }

UniqueKey OpenKey(HKEY root, const std::wstring& path, REGSAM access, RegistryView view) {
  UniqueKey key;
  // The status code is dropped; callers tell success from the returned key itself, as
  // DeleteDefaultValue and DeleteSubkey do.
  RegOpenKeyExW(root, path.c_str(), 0, Access(access, view), &key);
  return key;
}

bool SetText(HKEY root, const std::wstring& path, const wchar_t* name, const std::wstring& value, RegistryView view) {
  UniqueKey key;
  // RegCreateKeyExW creates any missing keys on the path. The size counts the terminating null
  // that REG_SZ data needs, so "abc" is stored as (3 + 1) * 2 = 8 bytes.
  return RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, Access(KEY_SET_VALUE, view), nullptr, &key, nullptr) ==
             ERROR_SUCCESS &&
         RegSetValueExW(key.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

void DeleteDefaultValue(HKEY root, const std::wstring& path, RegistryView view) {
  if (const UniqueKey key = OpenKey(root, path, KEY_SET_VALUE, view)) RegDeleteValueW(key.Get(), nullptr);
}

void DeleteSubkey(HKEY root, const std::wstring& parent, std::wstring_view name, RegistryView view) {
  if (const UniqueKey key = OpenKey(root, parent, KEY_ALL_ACCESS, view)) {
    // RegDeleteTreeW removes the named subkey together with all its values and subkeys.
    RegDeleteTreeW(key.Get(), std::wstring(name).c_str());
  }
}

}  // namespace

std::span<const StandinClass> NotesClasses() { return kNotesClasses; }
std::span<const StandinClass> OutlookClasses() { return kOutlookClasses; }

std::optional<CLSID> RegisteredClsid(const StandinClass& standin) {
  // 64 wide characters fit a braced GUID string (38 characters plus the null); size is given in
  // bytes, as RegQueryValueW expects.
  wchar_t text[64] = {};
  LONG size = sizeof text;
  if (RegQueryValueW(HKEY_CLASSES_ROOT, (std::wstring(standin.progId) + L"\\CLSID").c_str(), text, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  CLSID clsid{};
  // A value that is not valid CLSID text gives nullopt, the same result as a missing value.
  if (FAILED(CLSIDFromString(text, &clsid))) return std::nullopt;
  return clsid;
}

bool RegisterClasses(std::span<const StandinClass> classes, std::span<const std::wstring> names,
                     const std::wstring& serverPath, ServerKind kind) {
  bool ok = true;
  for (const StandinClass& standin : classes) {
    // An empty names list selects every class; otherwise a class is selected if any name matches
    // it under SameName.
    const bool wanted = names.empty() || std::ranges::any_of(names, [&](const std::wstring& name) {
                          return SameName(name, standin.name);
                        });
    if (wanted)
      ok = Register(standin, serverPath, kind) && ok;
    else
      Unregister(standin);
  }
  return ok;
}

void UnregisterClasses(std::span<const StandinClass> classes) {
  for (const StandinClass& standin : classes) Unregister(standin);
}

bool SetDefaultMailClient(RegistryView view, const std::wstring& dllPath) {
  const std::wstring client(kMapiStandinClient);
  return SetText(HKEY_LOCAL_MACHINE, kMailClients + (L"\\" + client), L"DLLPath", dllPath, view) &&
         SetText(HKEY_LOCAL_MACHINE, kMailClients, nullptr, client, view);
}

void RemoveDefaultMailClients() {
  // HKCU\Software is one key for both views.
  DeleteDefaultValue(HKEY_CURRENT_USER, kMailClients, kOwnRegistryView);
  // HKLM\Software, unlike HKCU\Software, differs between the views, so both are cleared.
  for (const RegistryView view : kRegistryViews) {
    DeleteDefaultValue(HKEY_LOCAL_MACHINE, kMailClients, view);
    DeleteSubkey(HKEY_LOCAL_MACHINE, kMailClients, kMapiStandinClient, view);
  }
}

bool RegisterNewOutlook(const std::wstring& olkPath) {
  // The user's entry and the entries in both HKLM views are removed first, so afterwards only the
  // user entry written next exists.
  UnregisterNewOutlook();
  return SetText(HKEY_CURRENT_USER, kAppPaths + (L"\\" + std::wstring(kOlk)), nullptr, olkPath, kOwnRegistryView);
}

void UnregisterNewOutlook() {
  DeleteSubkey(HKEY_CURRENT_USER, kAppPaths, kOlk, kOwnRegistryView);
  for (const RegistryView view : kRegistryViews) DeleteSubkey(HKEY_LOCAL_MACHINE, kAppPaths, kOlk, view);
}

}  // namespace standins

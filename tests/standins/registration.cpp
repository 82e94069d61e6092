#include "registration.h"

#include <algorithm>

#include "class_registration.h"
#include "same_name.h"

namespace standins {
namespace {

using wine_tests::DeleteClassesKey;
using wine_tests::GuidText;
using wine_tests::SetClassesValue;

constexpr StandinClass kNotesClasses[] = {
    {L"NotesSession", L"Notes.NotesSession", L"Notes stand-in session"},
    {L"NotesUIWorkspace", L"Notes.NotesUIWorkspace", L"Notes stand-in workspace"},
};

constexpr StandinClass kOutlookClasses[] = {
    {L"Application", L"Outlook.Application", L"Outlook stand-in application"},
};

void Unregister(const StandinClass& standin) {
  if (const std::optional<CLSID> clsid = RegisteredClsid(standin)) {
    DeleteClassesKey(L"CLSID\\" + GuidText(*clsid));
  }
  DeleteClassesKey(std::wstring(standin.progId));
}

bool Register(const StandinClass& standin, const std::wstring& serverPath, ServerKind kind) {
  Unregister(standin);
  CLSID clsid{};
  if (FAILED(CoCreateGuid(&clsid))) return false;
  const std::wstring clsidKey = L"CLSID\\" + GuidText(clsid);
  const std::wstring progIdKey(standin.progId);
  const bool server = kind == ServerKind::Local
                          ? SetClassesValue(clsidKey + L"\\LocalServer32", nullptr, L"\"" + serverPath + L"\"")
                          : SetClassesValue(clsidKey + L"\\InprocServer32", nullptr, serverPath) &&
                                SetClassesValue(clsidKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment");
  return server && SetClassesValue(clsidKey, nullptr, std::wstring(standin.description)) &&
         SetClassesValue(clsidKey + L"\\ProgID", nullptr, progIdKey) &&
         SetClassesValue(progIdKey, nullptr, std::wstring(standin.description)) &&
         SetClassesValue(progIdKey + L"\\CLSID", nullptr, GuidText(clsid));
}

}  // namespace

std::span<const StandinClass> NotesClasses() { return kNotesClasses; }
std::span<const StandinClass> OutlookClasses() { return kOutlookClasses; }

std::optional<CLSID> RegisteredClsid(const StandinClass& standin) {
  wchar_t text[64] = {};
  LONG size = sizeof text;
  if (RegQueryValueW(HKEY_CLASSES_ROOT, (std::wstring(standin.progId) + L"\\CLSID").c_str(), text, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  CLSID clsid{};
  if (FAILED(CLSIDFromString(text, &clsid))) return std::nullopt;
  return clsid;
}

bool RegisterClasses(std::span<const StandinClass> classes, std::span<const std::wstring> names,
                     const std::wstring& serverPath, ServerKind kind) {
  bool ok = true;
  for (const StandinClass& standin : classes) {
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

}  // namespace standins

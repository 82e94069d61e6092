// Registration of the stand-in classes under the mail clients' ProgIDs, and
// of the stand-ins of the mail clients the programs fall back on.
//
// The keys go where Wine's COM reads them (class_registration.h). Every
// registration makes new class identifiers:
// Wine's rpcss keeps the class object of a local server that was killed
// instead of ending normally, and hands it out again, so that a fixed class
// identifier would stay unreachable until the wineserver restarts.
#pragma once

#include <windows.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace standins {

struct StandinClass {
  std::wstring_view name;         // the class's short name: NotesSession, NotesUIWorkspace, Application
  std::wstring_view progId;       // what the programs ask for
  std::wstring_view description;  // the class key's default value
};

// The classes each stand-in serves.
std::span<const StandinClass> NotesClasses();
std::span<const StandinClass> OutlookClasses();

// Local: an executable started by COM (LocalServer32). InProcess: a DLL
// loaded into the client (InprocServer32), where Wine's marshalling cannot
// change what the client passes.
enum class ServerKind { Local, InProcess };

// Registers the named classes of classes (all of them when names is empty)
// with serverPath as their server, and unregisters the others, so that a test
// can leave some classes out. Returns false when the registry refuses.
bool RegisterClasses(std::span<const StandinClass> classes, std::span<const std::wstring> names,
                     const std::wstring& serverPath, ServerKind kind);
void UnregisterClasses(std::span<const StandinClass> classes);

// The class identifier the class's ProgID names now, if it is registered.
std::optional<CLSID> RegisteredClsid(const StandinClass& standin);

// The registry's two views of HKLM\Software: a 32-bit program reads the
// 32-bit one (WOW6432Node), a 64-bit program the other.
enum class RegistryView : REGSAM { Bits32 = KEY_WOW64_32KEY, Bits64 = KEY_WOW64_64KEY };
inline constexpr RegistryView kRegistryViews[] = {RegistryView::Bits32, RegistryView::Bits64};
// The view of this build's programs.
inline constexpr RegistryView kOwnRegistryView = sizeof(void*) == 8 ? RegistryView::Bits64 : RegistryView::Bits32;

// Windows' default mail client: the default value of Software\Clients\Mail
// names a key below it, whose DLLPath is the Simple MAPI DLL that mapi32.dll
// loads when a process first loads it. This is the MAPI stand-in's key name.
inline constexpr std::wstring_view kMapiStandinClient = L"MAPI stand-in";

// Makes the MAPI stand-in, dllPath, the default mail client of view in HKLM;
// false when the registry refuses.
bool SetDefaultMailClient(RegistryView view, const std::wstring& dllPath);
// No default mail client: the default value of Clients\Mail removed from
// HKCU and both views of HKLM, and the stand-in's key with it.
void RemoveDefaultMailClients();

// The new Outlook: App Paths\olk.exe, whose default value is its full path.
// Registered for the user, as the Store registers it, and any machine-wide
// entry removed, so that the user's is the one found; false when the
// registry refuses.
bool RegisterNewOutlook(const std::wstring& olkPath);
// No olk.exe in App Paths: the user's entry and the machine's, both views.
void UnregisterNewOutlook();

}  // namespace standins

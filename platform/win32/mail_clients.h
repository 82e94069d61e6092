// Where a message can go on this computer besides the program's own mail
// client, as the registry says: the default mail client and its Simple MAPI
// DLL, the new Outlook, and the server of an automation class.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/desktop.h"
#include "platform/win32/owners.h"
#include "platform/win32/system_library.h"

namespace platform::win32 {

// The default value of Software\Clients\Mail, the user's (HKCU) before the
// computer's (HKLM), and the DLL its key under HKLM names: DLLPath, else
// DLLPathEx, variables expanded, an unqualified name searched as
// LoadLibrary would. Nothing where no default is named.
std::optional<DefaultMailClient> FindDefaultMailClient();

// The default value of App Paths\olk.exe, the user's before the computer's,
// where that file exists.
std::optional<std::u16string> FindNewOutlook();

// The server that serves an automation class: its class ID, and the program
// (LocalServer32) or DLL (InprocServer32) the registry names for it.
struct ClassServer {
  std::u16string classId{};
  std::u16string server{};
  bool inProcess = false;
};
// Nothing where no class is registered under progId.
std::optional<ClassServer> FindClassServer(std::u16string_view progId);

// Hands message to the default mail client through mapi32.dll, kept loaded
// by its owner (the client's own DLL, which it loads, may keep threads and
// windows of its own); parent owns the client's dialog.
std::optional<std::uint32_t> SendMapiMail(const SystemLibrary& mapi, const MapiMessage& message, HWND parent);

// A new file in the user's temporary folder: prefix, a number no file there
// has, extension.
std::unique_ptr<TemporaryFile> CreateTemporaryFileIn(std::u16string_view prefix, std::u16string_view extension);

// Starts program with file as its one argument and waits until it ends or
// limit has passed, calling pump whenever a window message comes in.
void StartAndWaitFor(std::u16string_view program, std::u16string_view file, std::chrono::milliseconds limit,
                     const std::function<void()>& pump);

}  // namespace platform::win32

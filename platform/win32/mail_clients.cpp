/*
 * Finds, through the registry, where a message can be handed off, and hands it off.
 * FindDefaultMailClient and FindNewOutlook read HKCU before HKLM through RegistryText and
 * UsersOrComputers, and CheckDll reads a client DLL's PE header. SendMapiMail builds Simple MAPI
 * structures through MapiStructures, wide or ANSI according to what mapi32 exports.
 * CreateTemporaryFileIn returns a TemporaryDiskFile that deletes itself when its owner lets it go.
 * StartAndWaitFor runs a program on such a file while the caller's pump keeps window messages
 * moving.
 */
#include "platform/win32/mail_clients.h"

#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <array>
#include <type_traits>
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/attachment_path.h"
#include "platform/win32/failure_mapping.h"
#include "platform/win32/simple_mapi.h"
#include "platform/win32/wide_text.h"

namespace platform::win32 {
namespace {

// An attachment placed at no position in the text.
constexpr ULONG kNoPosition = 0xFFFFFFFFu;

constexpr wchar_t kClientsMail[] = L"Software\\Clients\\Mail";
constexpr wchar_t kNewOutlookAppPath[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\olk.exe";

// A string value, REG_EXPAND_SZ expanded; nothing where there is none.
// RRF_RT_REG_SZ alone takes REG_EXPAND_SZ too and expands it: with
// RRF_RT_REG_EXPAND_SZ the call would want RRF_NOEXPAND.
std::optional<std::wstring> RegistryText(HKEY root, const std::wstring& key, const wchar_t* value) {
  constexpr DWORD kTypes = RRF_RT_REG_SZ;
  DWORD bytes = 0;
  // The first call passes no buffer and only learns the size in bytes; a missing key or value, or
  // a value of another type, ends here with nothing.
  if (RegGetValueW(root, key.c_str(), value, kTypes, nullptr, nullptr, &bytes) != ERROR_SUCCESS) return std::nullopt;
  std::wstring text;
  LSTATUS status = ERROR_MORE_DATA;
  // The expanded text may need more than the first answer said; the size comes with each answer.
  while (status == ERROR_MORE_DATA) {
    // The buffer gets one character more than the reported bytes hold, for the terminator: 20
    // bytes become 11 characters, offered as 22 bytes.
    text.resize(bytes / sizeof(wchar_t) + 1);
    bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    status = RegGetValueW(root, key.c_str(), value, kTypes, nullptr, text.data(), &bytes);
  }
  if (status != ERROR_SUCCESS) return std::nullopt;
  // The size counts the terminator and any slack, so the text is cut at its first null.
  text.resize(wcsnlen(text.c_str(), text.size()));
  return text;
}

// A non-empty string value, the user's before the computer's.
std::optional<std::wstring> UsersOrComputers(const std::wstring& key, const wchar_t* value) {
  for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    // An empty value counts as none, so an empty HKCU value falls through to HKLM.
    if (std::optional<std::wstring> text = RegistryText(root, key, value); text && !text->empty()) return text;
  }
  return std::nullopt;
}

bool IsFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The program file a DLL's path names, found as LoadLibrary finds a bare name.
std::wstring LocatedDll(const std::wstring& path) {
  // A fully qualified path is kept as it stands.
  if (IsFullyQualified(FromWide(path))) return path;
  std::wstring found(MAX_PATH, L'\0');
  const DWORD length =
      SearchPathW(nullptr, path.c_str(), nullptr, static_cast<DWORD>(found.size()), found.data(), nullptr);
  // When the name is not found, or the result is longer than MAX_PATH (length is then the size
  // needed), the name goes back unchanged.
  if (length == 0 || length >= found.size()) return path;
  found.resize(length);
  return found;
}

// Whether this program could load the program file at path: one of its own
// bitness, as the machine in its PE header tells.
DefaultMailClient::Dll CheckDll(const std::wstring& path) {
  using Dll = DefaultMailClient::Dll;
  const UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  // A path that exists as a file but will not open counts as no program file; Missing is only for
  // a path with nothing there, or with a folder there.
  if (!file) return IsFile(path) ? Dll::NoProgramFile : Dll::Missing;
  // Only the first 4096 bytes are read, so a PE header placed beyond them counts as no program
  // file.
  std::array<unsigned char, 4096> start{};
  DWORD got = 0;
  if (!ReadFile(file.Get(), start.data(), static_cast<DWORD>(start.size()), &got, nullptr)) return Dll::NoProgramFile;
  IMAGE_DOS_HEADER dos{};
  if (got < sizeof dos) return Dll::NoProgramFile;
  std::memcpy(&dos, start.data(), sizeof dos);
  const auto headerAt = static_cast<std::size_t>(dos.e_lfanew);
  // The signature and the file header must lie wholly within the bytes read: with e_lfanew 0x80
  // they take bytes 0x80 to 0x97, 4 for the signature and 20 for IMAGE_FILE_HEADER.
  if (dos.e_magic != IMAGE_DOS_SIGNATURE || headerAt + 4 + sizeof(IMAGE_FILE_HEADER) > got) return Dll::NoProgramFile;
  DWORD signature = 0;
  IMAGE_FILE_HEADER header{};
  std::memcpy(&signature, start.data() + headerAt, sizeof signature);
  std::memcpy(&header, start.data() + headerAt + 4, sizeof header);
  if (signature != IMAGE_NT_SIGNATURE) return Dll::NoProgramFile;
  // A 64-bit build loads only AMD64 DLLs and a 32-bit build only i386 ones; any other machine
  // value is OtherBitness.
  constexpr WORD kOwnMachine = sizeof(void*) == 8 ? IMAGE_FILE_MACHINE_AMD64 : IMAGE_FILE_MACHINE_I386;
  return header.Machine == kOwnMachine ? Dll::Loads : Dll::OtherBitness;
}

// Text for the ANSI call, in the system's ANSI code page; characters it has
// not become its default character.
std::string Ansi(std::u16string_view text) {
  // An empty text returns at once without calling the system.
  if (text.empty()) return {};
  const std::wstring wide = ToWide(text);
  // The first call measures and the second fills; the length is passed explicitly, so no
  // terminator is counted or written.
  const int length =
      WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), length, nullptr, nullptr);
  return bytes;
}

ULONG RecipientClass(MapiRecipient::Kind kind) {
  switch (kind) {
    case MapiRecipient::Kind::To:
      return MAPI_TO;
    case MapiRecipient::Kind::Cc:
      return MAPI_CC;
    case MapiRecipient::Kind::Bcc:
      return MAPI_BCC;
  }
  // A value outside the three kinds goes as To.
  return MAPI_TO;
}

// Simple MAPI's structures of one kind for message, pointing into texts this
// owns; Text is std::wstring or std::string, converted by convert.
template <class Text, class Message, class Recipient, class File>
class MapiStructures {
 public:
  // Convert maps a std::u16string_view to Text. Copying is deleted because message_ and the
  // descriptors point into this object's own strings.
  template <class Convert>
  MapiStructures(const MapiMessage& message, Convert convert) {
    subject_ = convert(message.subject);
    noteText_ = convert(message.noteText);
    // texts_ holds two entries per recipient, name then address, and then two per file, path then
    // name; the second pass reads them back in that same order.
    for (const MapiRecipient& recipient : message.recipients) {
      texts_.push_back(convert(recipient.name));
      texts_.push_back(convert(recipient.address));
    }
    for (const MapiFile& file : message.files) {
      texts_.push_back(convert(file.path));
      texts_.push_back(convert(file.name));
    }
    // The texts do not move from here on: the structures point into them.
    std::size_t text = 0;
    for (const MapiRecipient& recipient : message.recipients) {
      Text& name = texts_[text++];
      Text& address = texts_[text++];
      // An empty address goes as a null pointer rather than as an empty string.
      recipients_.push_back(
          {0, RecipientClass(recipient.kind), name.data(), address.empty() ? nullptr : address.data(), 0, nullptr});
    }
    for (std::size_t file = 0; file < message.files.size(); ++file) {
      Text& path = texts_[text++];
      Text& name = texts_[text++];
      // Each file goes with no flags, no position in the note text and no file type.
      files_.push_back({0, 0, kNoPosition, path.data(), name.data(), nullptr});
    }
    // The message is zeroed first, so the reserved field, message type, date, conversation ID,
    // flags and originator stay null or zero.
    message_ = Message{};
    message_.lpszSubject = subject_.data();
    message_.lpszNoteText = noteText_.data();
    message_.nRecipCount = static_cast<ULONG>(recipients_.size());
    // An empty list goes as a null pointer with count 0.
    message_.lpRecips = recipients_.empty() ? nullptr : recipients_.data();
    message_.nFileCount = static_cast<ULONG>(files_.size());
    message_.lpFiles = files_.empty() ? nullptr : files_.data();
  }
  MapiStructures(const MapiStructures&) = delete;
  MapiStructures& operator=(const MapiStructures&) = delete;

  // The pointer is valid only while this object lives, so the MAPI call must return before the
  // object goes.
  Message* Get() { return &message_; }

 private:
  Text subject_;
  Text noteText_;
  std::vector<Text> texts_;
  std::vector<Recipient> recipients_;
  std::vector<File> files_;
  Message message_{};
};

// The file as TemporaryFile: written through the system's handle, deleted by path when the owner goes.
class TemporaryDiskFile final : public TemporaryFile {
 public:
  TemporaryDiskFile(std::u16string path, UniqueHandle file) : path_(std::move(path)), file_(std::move(file)) {}
  ~TemporaryDiskFile() override {
    // The handle closes before the delete because it was opened without FILE_SHARE_DELETE; after
    // Close the handle is already empty and Reset does nothing.
    file_.Reset();
    DeleteFileW(ToWide(path_).c_str());
  }
  TemporaryDiskFile(const TemporaryDiskFile&) = delete;
  TemporaryDiskFile& operator=(const TemporaryDiskFile&) = delete;

  void Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      // WriteFile takes a DWORD count, so at most 1 GiB goes per call: 3 GiB take three calls.
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
      DWORD written = 0;
      if (!WriteFile(file_.Get(), bytes.data(), chunk, &written, nullptr)) {
        throw FailureFromWin32Error(GetLastError(), Operation::FileAccess);
      }
      // Only the bytes written are dropped, so a short write goes round again with the rest.
      bytes.remove_prefix(written);
    }
  }
  const std::u16string& Path() const override { return path_; }
  void Close() override {
    // The handle is detached before it is closed, so even when CloseHandle fails and this throws,
    // the destructor does not close it a second time.
    if (!CloseHandle(file_.Detach())) throw FailureFromWin32Error(GetLastError(), Operation::FileAccess);
  }

 private:
  std::u16string path_;
  UniqueHandle file_;
};

}  // namespace

std::optional<DefaultMailClient> FindDefaultMailClient() {
  // A null value name reads the key's default value, which names the client's subkey.
  const std::optional<std::wstring> name = UsersOrComputers(kClientsMail, nullptr);
  if (!name) return std::nullopt;
  DefaultMailClient client{.name = FromWide(*name)};
  const std::wstring key = std::wstring(kClientsMail) + L"\\" + *name;
  // DLLPath is tried before DLLPathEx and the first one set wins; where neither is set, the client
  // keeps only its name.
  for (const wchar_t* value : {L"DLLPath", L"DLLPathEx"}) {
    if (const std::optional<std::wstring> dll = UsersOrComputers(key, value)) {
      const std::wstring path = LocatedDll(*dll);
      client.dllPath = FromWide(path);
      client.dll = CheckDll(path);
      break;
    }
  }
  return client;
}

std::optional<std::u16string> FindNewOutlook() {
  const std::optional<std::wstring> path = UsersOrComputers(kNewOutlookAppPath, nullptr);
  if (!path || !IsFile(*path)) return std::nullopt;
  return FromWide(*path);
}

std::optional<ClassServer> FindClassServer(std::u16string_view progId) {
  CLSID classId;
  // A ProgID that COM does not know gives nothing.
  if (FAILED(CLSIDFromProgID(ToWide(progId).c_str(), &classId))) return std::nullopt;
  std::array<wchar_t, 40> text{};
  // The braced form of a CLSID takes 38 characters and a null, so 40 characters are enough.
  StringFromGUID2(classId, text.data(), static_cast<int>(text.size()));
  ClassServer server{.classId = FromWide(text.data())};
  const std::wstring key = L"CLSID\\" + std::wstring(text.data());
  // LocalServer32 is looked for before InprocServer32; where neither is set, server stays empty
  // and inProcess false.
  for (const bool inProcess : {false, true}) {
    const std::wstring serverKey = key + (inProcess ? L"\\InprocServer32" : L"\\LocalServer32");
    if (const std::optional<std::wstring> path = RegistryText(HKEY_CLASSES_ROOT, serverKey, nullptr)) {
      server.server = FromWide(*path);
      server.inProcess = inProcess;
      break;
    }
  }
  return server;
}

std::optional<std::uint32_t> SendMapiMail(const SystemLibrary& mapi, const MapiMessage& message, HWND parent) {
  const auto parentWindow = reinterpret_cast<ULONG_PTR>(parent);
  constexpr FLAGS kFlags = MAPI_LOGON_UI | MAPI_DIALOG;
  // The Unicode entry point is preferred, and the ANSI one is tried only when MAPISendMailW is not
  // found. Nothing comes back when neither is exported or mapi32 did not load.
  if (const auto unicode = mapi.Find<std::remove_pointer_t<MapiSendMailW>>("MAPISendMailW")) {
    MapiStructures<std::wstring, MapiMessageW, MapiRecipDescW, MapiFileDescW> structures(message,
                                                                                         [](std::u16string_view text) {
                                                                                           return ToWide(text);
                                                                                         });
    // Session 0 with MAPI_LOGON_UI lets the client show its logon dialog where needed, and
    // MAPI_DIALOG shows the message to the user; the result is the client's MAPI code.
    return unicode(0, parentWindow, structures.Get(), kFlags, 0);
  }
  if (const auto ansi = mapi.Find<MAPISENDMAIL>("MAPISendMail")) {
    MapiStructures<std::string, ::MapiMessage, ::MapiRecipDesc, ::MapiFileDesc> structures(message, Ansi);
    return ansi(0, parentWindow, structures.Get(), kFlags, 0);
  }
  return std::nullopt;
}

std::unique_ptr<TemporaryFile> CreateTemporaryFileIn(std::u16string_view prefix, std::u16string_view extension) {
  std::wstring folder(MAX_PATH + 1, L'\0');
  const DWORD length = GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
  // GetTempPathW answers 0 on failure, and a length larger than the buffer when the path does not
  // fit; both cases throw.
  if (length == 0 || length > folder.size()) throw FailureFromWin32Error(GetLastError(), Operation::FileAccess);
  folder.resize(length);
  // A number from the process and the clock, counted on where a file has it already.
  auto number = static_cast<unsigned>(GetCurrentProcessId() * 2654435761u ^ static_cast<unsigned>(GetTickCount64()));
  for (int attempt = 0;; ++attempt, ++number) {
    wchar_t digits[9];
    // The number is written as eight uppercase hex digits, so number 0x1A2B gives prefix-00001A2B
    // followed by the extension.
    std::swprintf(digits, std::size(digits), L"%08X", number);
    const std::wstring path = folder + ToWide(prefix) + L"-" + digits + ToWide(extension);
    UniqueHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) return std::make_unique<TemporaryDiskFile>(FromWide(path), std::move(file));
    const DWORD error = GetLastError();
    // CREATE_NEW fails on a name already taken, and the number then counts upward. The call throws
    // after 1001 taken names, or at once on any other error.
    if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == 1000) {
      throw FailureFromWin32Error(error, Operation::FileAccess);
    }
  }
}

void StartAndWaitFor(std::u16string_view program, std::u16string_view file, std::chrono::milliseconds limit,
                     const std::function<void()>& pump) {
  const std::wstring path = ToWide(program);
  // Both paths are quoted so that spaces in them survive. The string is not const because
  // CreateProcessW may write into its command line.
  std::wstring commandLine = L"\"" + path + L"\" \"" + ToWide(file) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &started)) {
    throw FailureFromWin32Error(GetLastError(), Operation::FileAccess);
  }
  // The owners close both handles on every way out; closing them ends only the wait, and a program
  // still running past the limit keeps running.
  const UniqueHandle process(started.hProcess);
  const UniqueHandle thread(started.hThread);
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(limit.count());
  // Each pass waits only for the time left: with a limit of 5000 ms and input after 1200 ms, pump
  // runs and the next wait is about 3800 ms.
  for (ULONGLONG now = GetTickCount64(); now < deadline; now = GetTickCount64()) {
    const HANDLE waitFor = process.Get();
    const DWORD woken =
        MsgWaitForMultipleObjectsEx(1, &waitFor, static_cast<DWORD>(deadline - now), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    // WAIT_OBJECT_0 means the program ended, and a timeout or a failure also returns. Only input
    // in the queue, WAIT_OBJECT_0 + 1, leads to pump.
    if (woken != WAIT_OBJECT_0 + 1) return;
    pump();
  }
}

}  // namespace platform::win32

// The services of the Windows desktop that the logic uses, one interface per
// kind of user: the reader, the composers and the shell. The programs get the
// Win32 implementation of them all; the unit tests a recording fake. Every
// operation that fails throws platform::Failure, or std::bad_alloc when it
// runs out of memory.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation.h"

namespace platform {

// The icon of a message box: none, or the critical one.
enum class MessageStyle { Plain, Critical };

// How ShowWindow shows a window.
enum class ShowCommand { Maximized };

using WindowHandle = std::uintptr_t;

// A file open for sequential reading; destroying it closes the file.
class InputFile {
 public:
  virtual ~InputFile() = default;
  // Reads up to buffer.size() bytes and returns how many; 0 at the end of the file.
  virtual std::size_t Read(std::span<char> buffer) = 0;
  // Goes back to the file's first byte, for the next Read to read it again.
  virtual void Rewind() = 0;
  // The file's size in bytes when it was opened; a hint only, as the file may
  // change while it is read.
  virtual std::uint64_t SizeHint() = 0;
};

// A file written from its start; destroying it closes the file.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  // Writes all of bytes after those written before.
  virtual void Write(std::string_view bytes) = 0;
};

// Why the programs' lookup finds no normal file at a path.
enum class NoFile {
  Missing,
  Folder,
  Hidden,
  SystemFile,
  Device,
  Pattern,  // * or ? that match no normal file
  BadName,
  NoFolder,
  NoDrive,
  NoServer,
  NoShare,
};

// The file-name lookup, shared by the reader (the mail file) and the
// composers (the attachment).
class FileLookup {
 public:
  virtual ~FileLookup() = default;
  // The name of the first normal file matching path (wildcards allowed), or "".
  virtual std::u16string FindFileName(std::u16string_view path) = 0;
};

// Files opened for sequential input: the mail file for the reader, the
// attachments for the .eml writer.
class InputFiles {
 public:
  virtual ~InputFiles() = default;
  virtual std::unique_ptr<InputFile> OpenForInput(std::u16string_view path) = 0;
};

// What the mail file reader uses: the lookup, the file opened for sequential
// input, and its bytes decoded from the system's ANSI code page.
class MailFileAccess : public virtual FileLookup, public virtual InputFiles {
 public:
  // The decoding is appended to text, which is left as it was if the
  // decoding fails.
  virtual void AppendDecodedAnsi(std::u16string& text, std::string_view bytes) = 0;
};

// Late-bound automation. Members are looked up by name at every call;
// arguments are given in source order.
class Automation {
 public:
  virtual ~Automation() = default;
  virtual ObjectRef CreateAutomationObject(std::u16string_view progId) = 0;
  // A call whose result is not wanted.
  virtual void CallMethod(AutomationObject& object, std::u16string_view member,
                          std::initializer_list<Value> arguments) = 0;
  // A call whose result is wanted and must be an object.
  virtual ObjectRef CallMethodForObject(AutomationObject& object, std::u16string_view member,
                                        std::initializer_list<Value> arguments) = 0;
  // Reads a property that must hold an object.
  virtual ObjectRef GetObjectProperty(AutomationObject& object, std::u16string_view member) = 0;
  virtual void SetProperty(AutomationObject& object, std::u16string_view member, const Value& value) = 0;
};

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // A modal box with one OK button, titled with the program's name.
  virtual void ShowMessage(std::u16string_view text, MessageStyle style) = 0;
};

// The attachment's lookup: the file found, and the full path of a relative
// path, for a mail client whose current folder is not this program's.
class AttachmentLookup : public virtual FileLookup {
 public:
  // The full path the system makes of path against the current folder, as
  // the lookup resolves it; wildcards, "." and ".." are resolved as it does.
  virtual std::u16string FullPathName(std::u16string_view path) = 0;
};

// What the composers use to hand a message to a mail client: automation, the
// box that reports a failure, the attachment's lookup, and Notes' window.
class ClientDesktop : public Automation, public virtual MessageBoxes, public virtual AttachmentLookup {
 public:
  // Handles the window messages waiting for this thread, then returns.
  virtual void PumpMessages() = 0;

  // The user32 functions of the same names.
  virtual WindowHandle FindWindowA(const char* className, const char* windowName) = 0;
  virtual void ShowWindow(WindowHandle window, ShowCommand command) = 0;
  virtual void SetForegroundWindow(WindowHandle window) = 0;
};

// A message as Simple MAPI hands it to the default mail client.
struct MapiRecipient {
  enum class Kind { To, Cc, Bcc };
  Kind kind = Kind::To;
  std::u16string name{};     // what the client shows, or resolves where there is no address
  std::u16string address{};  // "SMTP:a@b"; empty for a name the client resolves
};
struct MapiFile {
  std::u16string path{};  // full
  std::u16string name{};  // as the message shows it
};
struct MapiMessage {
  std::u16string subject{};
  std::u16string noteText{};  // the body, each line ended by CR LF
  std::vector<MapiRecipient> recipients{};
  std::vector<MapiFile> files{};
};

// The mail client Windows names as the default, as Simple MAPI would reach it.
struct DefaultMailClient {
  // Whether this program can load the client's Simple MAPI DLL.
  enum class Dll { Loads, NoneRegistered, Missing, OtherBitness, NoProgramFile };
  std::u16string name{};     // its key under Software\Clients\Mail
  std::u16string dllPath{};  // as registered, variables expanded; empty where none is
  Dll dll = Dll::NoneRegistered;
};

// The default mail client through Simple MAPI.
class SimpleMapi {
 public:
  virtual ~SimpleMapi() = default;
  // Nothing where Windows names no default mail client.
  virtual std::optional<DefaultMailClient> FindDefaultMailClient() = 0;
  // MAPISendMail's answer for message, which it opens in the client's own
  // window for the user to check and send, never sending it itself; nothing
  // where mapi32.dll cannot be loaded or exports no MAPISendMail. The call
  // lasts as long as the client's window does, when it is modal.
  virtual std::optional<std::uint32_t> SendMail(const MapiMessage& message) = 0;
};

// A new file of a name no file had, written from its start; the owner
// deletes the file when it goes.
class TemporaryFile : public OutputFile {
 public:
  virtual const std::u16string& Path() const = 0;
  // Writes what is buffered and closes the file, which stays until the owner goes.
  virtual void Close() = 0;
};

// The new Outlook for Windows, started with a message file to open.
class NewOutlook {
 public:
  virtual ~NewOutlook() = default;
  // olk.exe as App Paths registers it, where that file exists.
  virtual std::optional<std::u16string> FindNewOutlook() = 0;
  // A new file in the user's temporary folder, its name ending in extension.
  virtual std::unique_ptr<TemporaryFile> CreateTemporaryFile(std::u16string_view extension) = 0;
  // Starts program with file as its one argument and waits until it ends or
  // limit has passed, the program's window answering meanwhile.
  virtual void StartAndWait(std::u16string_view program, std::u16string_view file, std::chrono::milliseconds limit) = 0;
};

// What the ways to a mail client other than the program's own use: the
// attachments' lookup and files, the box, Simple MAPI and the new Outlook.
class RouteDesktop : public virtual AttachmentLookup,
                     public virtual InputFiles,
                     public virtual MessageBoxes,
                     public SimpleMapi,
                     public NewOutlook {};

// Everything the program uses, for the shell that reads the mail file and
// hands it to a composer or another way: the three above and what the process
// knows of itself.
class Desktop : public ClientDesktop, public MailFileAccess, public RouteDesktop {
 public:
  // The command line after the program's name, quotes and inner blanks kept.
  virtual std::u16string CommandLineTail() = 0;
  // The folder that holds the program's executable file.
  virtual std::u16string ProgramFolder() = 0;
};

}  // namespace platform

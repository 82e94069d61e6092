/*
 * Implements FakeDesktop. Most operations become one journal line through Record, which also
 * throws any planned failure whose prefix matches the line. Pump, the three window calls,
 * releases, input-file closes, temporary-file deletes and "read failed" are pushed straight onto
 * the journal, so they can never be planned to fail. Automation objects are FakeObjects named
 * after the ProgID that created them or the member that returned them, and each journals its own
 * release when destroyed. Input files read from the MailFile entries, and temporary files write
 * into temporaryFileBytes. Values are rendered by Describe and text by Quoted, in the same shapes
 * JournalOf builds from oracle steps.
 */
#include "fake_desktop.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>

#include "documented_errors.h"
#include "platform/windows1252.h"

namespace testing_support {
namespace {

// Holds a reference to the desktop, so the desktop must outlive every object it hands out; the
// release line is pushed directly, so a destructor never throws a planned failure.
class FakeObject final : public platform::AutomationObject {
 public:
  FakeObject(FakeDesktop& desktop, std::string name) : desktop_(desktop), name_(std::move(name)) {}
  ~FakeObject() override { desktop_.journal.push_back("release " + name_); }
  const std::string& Name() const { return name_; }

 private:
  FakeDesktop& desktop_;
  std::string name_;
};

// The cast holds only for objects this fake created; any other AutomationObject is undefined
// behaviour here.
const std::string& NameOf(platform::AutomationObject& object) { return static_cast<FakeObject&>(object).Name(); }

std::string Describe(const platform::Value& value) {
  using Kind = platform::Value::Kind;
  switch (value.GetKind()) {
    case Kind::String:
      return "String " + Quoted(value.Text());
    case Kind::StringByRef:
      // Shows the text the referenced variable holds at the time of the call.
      return "StringByRef " + Quoted(*value.Variable());
    case Kind::NullString:
      return "NullString";
    case Kind::Int16:
      return "Int16 " + std::to_string(value.Int16Value());
    case Kind::Boolean:
      return value.BooleanValue() ? "Boolean true" : "Boolean false";
    case Kind::ObjectByRef:
      return "ObjectByRef " + NameOf(*value.Object());
    case Kind::Missing:
      return "Missing";
  }
  return "?";
}

std::string DescribeCall(std::string_view verb, platform::AutomationObject& object, std::u16string_view member,
                         std::initializer_list<platform::Value> arguments) {
  std::string line = std::string(verb) + " " + NameOf(object) + "." + Utf8Of(member) + "(";
  for (const platform::Value& argument : arguments) {
    // The first argument is found by address, so only later ones get the ", " separator.
    line += (&argument == arguments.begin() ? "" : ", ") + Describe(argument);
  }
  return line + ")";
}

class FakeInputFile final : public platform::InputFile {
 public:
  // file_ refers into the desktop's mailFiles, so that entry must stay in the map while the file
  // is open.
  FakeInputFile(FakeDesktop& desktop, const FakeDesktop::MailFile& file) : desktop_(desktop), file_(file) {}
  ~FakeInputFile() override { desktop_.journal.push_back("close"); }

  std::size_t Read(std::span<char> buffer) override {
    // Checked before counting: once failReadAfter bytes are out, every read throws. With 10000
    // bytes, chunkSize 4096 and failReadAfter 5000, reads give 4096, then 904, then throw
    // DeviceIoError.
    if (file_.failReadAfter && position_ >= *file_.failReadAfter) {
      desktop_.journal.push_back("read failed");
      throw platform::MakeFailure(platform::RuntimeError::DeviceIoError);
    }
    // Bounded by the caller's buffer, the chunk size and what is left, so at the end of the bytes
    // a read returns 0.
    std::size_t count = std::min({buffer.size(), file_.chunkSize, file_.bytes.size() - position_});
    if (file_.failReadAfter) count = std::min(count, *file_.failReadAfter - position_);
    std::copy_n(file_.bytes.data() + position_, count, buffer.data());
    position_ += count;
    return count;
  }

  // Rewinding does not clear the planned read failure; the same bytes come again up to
  // failReadAfter.
  void Rewind() override { position_ = 0; }
  // statedSize lets a test give a hint that differs from the real byte count.
  std::uint64_t SizeHint() override { return file_.statedSize.value_or(file_.bytes.size()); }

 private:
  FakeDesktop& desktop_;
  const FakeDesktop::MailFile& file_;
  std::size_t position_ = 0;
};

// The lines of an expected run, as the fake above journals them.
using oracles::Argument;
using oracles::Step;

// The fake names an object by its ProgID, or by the member that gave it.
using Names = std::map<std::string, std::string>;

// Renders an expected argument in the same shape as the Value Describe above; there is no Missing
// kind on this side.
std::string Describe(const Argument& argument, const Names& names) {
  switch (argument.kind) {
    case Argument::Kind::Int16:
      return "Int16 " + std::to_string(argument.number);
    case Argument::Kind::String:
      return "String " + Quoted(argument.text);
    case Argument::Kind::NullString:
      return "NullString";
    case Argument::Kind::StringByRef:
      return "StringByRef " + Quoted(argument.text);
    case Argument::Kind::Boolean:
      return argument.number != 0 ? "Boolean true" : "Boolean false";
    case Argument::Kind::ObjectByRef:
      return "ObjectByRef " + names.at(argument.object);
  }
  return "?";
}

std::string Line(const Step& step, const Names& names, platform::WindowHandle window) {
  const std::string member = Utf8Of(step.member);
  // Only steps that make an object get " -> member", the name the fake gives a returned object.
  const std::string made = step.makes.empty() ? "" : " -> " + member;
  switch (step.kind) {
    case Step::Kind::Create:
      return "create " + member;
    case Step::Kind::Call: {
      std::string line = "call " + names.at(step.object) + "." + member + "(";
      for (const Argument& argument : step.arguments) {
        line += (&argument == &step.arguments.front() ? "" : ", ") + Describe(argument, names);
      }
      return line + ")" + made;
    }
    case Step::Kind::Get:
      return "get " + names.at(step.object) + "." + member + made;
    case Step::Kind::Set:
      return "set " + names.at(step.object) + "." + member + " = " + Describe(step.arguments.front(), names);
    case Step::Kind::Release:
      return "release " + names.at(step.object);
    case Step::Kind::Pump:
      return "pump";
    case Step::Kind::FindWindow:
      // An expected step carries the class name in member and the window handle from the caller;
      // the window name is always the null one.
      return "FindWindowA \"" + member + "\" null -> " + std::to_string(window);
    case Step::Kind::ShowWindow:
      return "ShowWindow " + std::to_string(window) + " 3";
    case Step::Kind::Foreground:
      return "SetForegroundWindow " + std::to_string(window);
    case Step::Kind::FindFile:
      return "find " + Quoted(step.member) + " -> " + Quoted(step.text);
    case Step::Kind::FullPath:
      return "fullpath " + Quoted(step.member) + " -> " + Quoted(step.text);
    case Step::Kind::Box:
      return "message 16 " + Quoted(step.text);
  }
  return "?";
}

}  // namespace

// Printable characters are copied in runs through Utf8Of; CR and LF become \r and \n, and other
// code units below 0x20 or in 0x7F to 0x9F become \xNN with two uppercase hex digits. For example,
// "a<TAB>b" gives "a\x09b" in quotes. Units above 0x9F, surrogates included, stay in the run, so a
// surrogate pair is converted as one character. Quotes and backslashes are not escaped.
std::string Quoted(std::u16string_view text) {
  std::string out = "\"";
  std::size_t plainFrom = 0;  // a run of characters shown as they are, in UTF-8
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char16_t c = text[at];
    if (c >= 0x20 && (c < 0x7F || c >= 0xA0)) continue;
    // The pending run is flushed before the escape, so characters keep their order.
    out += Utf8Of(text.substr(plainFrom, at - plainFrom));
    plainFrom = at + 1;
    if (c == u'\r') {
      out += "\\r";
    } else if (c == u'\n') {
      out += "\\n";
    } else {
      char escaped[8];
      // Eight bytes are enough: c is at most 0x9F here, so "\xNN" plus the terminator is five.
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
      out += escaped;
    }
  }
  return out + Utf8Of(text.substr(plainFrom)) + "\"";
}

// The first three boxes come from the documented list through ErrorBox; the fourth is an HRESULT
// whose box follows the general "Error: <number> <text>" form.
std::vector<LookupFailure> AttachmentLookupFailures() {
  using platform::RuntimeError;
  namespace documented = oracles::errors;
  return {
      {"a NUL in the line", platform::MakeFailure(RuntimeError::BadFileName),
       oracles::ErrorBox(documented::BadFileName)},
      {"a folder on the way that may not be listed", platform::MakeFailure(RuntimeError::PermissionDenied),
       oracles::ErrorBox(documented::PermissionDenied)},
      {"a drive not ready", platform::MakeFailure(RuntimeError::DiskNotReady),
       oracles::ErrorBox(documented::DiskNotReady)},
      // A network error other than "no such server or share": its HRESULT with Windows' text.
      {"a network name no longer there",
       platform::Failure(-2147024832, u"The specified network name is no longer available."),
       u"Error: -2147024832 The specified network name is no longer available."},
  };
}

std::vector<std::string> FakeDesktop::Lines(const std::string& prefix) const {
  std::vector<std::string> lines;
  std::ranges::copy_if(journal, std::back_inserter(lines),
                       [&](const std::string& line) { return line.starts_with(prefix); });
  return lines;
}

// The line is journaled before the check, so a failing operation still shows, marked " FAILS". A
// plan counts only lines that match its prefix and fires when its count reaches zero; after that
// the count goes negative and never fires again. FailWhen("set ", e, 2) lets the first set pass
// and throws on the second. A plan listed after the one that fires does not count that line.
void FakeDesktop::Record(std::string line) {
  journal.push_back(line);
  for (PlannedFailure& planned : plannedFailures_) {
    if (line.starts_with(planned.prefix) && --planned.remaining == 0) {
      journal.back() += " FAILS";
      std::rethrow_exception(planned.failure);
    }
  }
}

// Recorded before the object exists, so a planned failure of "create" leaves no object to release.
platform::ObjectRef FakeDesktop::CreateAutomationObject(std::u16string_view progId) {
  Record("create " + Utf8Of(progId));
  return std::make_unique<FakeObject>(*this, Utf8Of(progId));
}

void FakeDesktop::CallMethod(platform::AutomationObject& object, std::u16string_view member,
                             std::initializer_list<platform::Value> arguments) {
  Record(DescribeCall("call", object, member, arguments));
}

platform::ObjectRef FakeDesktop::CallMethodForObject(platform::AutomationObject& object, std::u16string_view member,
                                                     std::initializer_list<platform::Value> arguments) {
  // The returned object is named by the member, as GetObjectProperty names its result.
  Record(DescribeCall("call", object, member, arguments) + " -> " + Utf8Of(member));
  return std::make_unique<FakeObject>(*this, Utf8Of(member));
}

platform::ObjectRef FakeDesktop::GetObjectProperty(platform::AutomationObject& object, std::u16string_view member) {
  Record("get " + NameOf(object) + "." + Utf8Of(member) + " -> " + Utf8Of(member));
  return std::make_unique<FakeObject>(*this, Utf8Of(member));
}

void FakeDesktop::SetProperty(platform::AutomationObject& object, std::u16string_view member,
                              const platform::Value& value) {
  Record("set " + NameOf(object) + "." + Utf8Of(member) + " = " + Describe(value));
}

void FakeDesktop::ShowMessage(std::u16string_view text, platform::MessageStyle style) {
  // Critical is written as 16 and any other style as 0.
  Record(std::string("message ") + (style == platform::MessageStyle::Critical ? "16 " : "0 ") + Quoted(text));
}

std::u16string FakeDesktop::FindFileName(std::u16string_view path) {
  const auto found = fileNames.find(std::u16string(path));
  // An unknown path gives an empty name; it is journaled like a hit and throws only when planned.
  const std::u16string name = found == fileNames.end() ? std::u16string() : found->second;
  Record("find " + Quoted(path) + " -> " + Quoted(name));
  return name;
}

std::u16string FakeDesktop::FullPathName(std::u16string_view path) {
  // The folder is joined with a backslash without checking the path: "a.txt" gives
  // "C:\Work\a.txt", and even an absolute path is prefixed.
  const std::u16string full = currentFolder + u"\\" + std::u16string(path);
  Record("fullpath " + Quoted(path) + " -> " + Quoted(full));
  return full;
}

void FakeDesktop::PumpMessages() { journal.push_back("pump"); }

platform::WindowHandle FakeDesktop::FindWindowA(const char* className, const char* windowName) {
  // Whatever class is asked for, the handle is notesWindow.
  journal.push_back(std::string("FindWindowA \"") + className + "\" " + (windowName == nullptr ? "null" : windowName) +
                    " -> " + std::to_string(notesWindow));
  return notesWindow;
}

void FakeDesktop::ShowWindow(platform::WindowHandle window, platform::ShowCommand command) {
  // Only Maximized leaves a journal line; any other command is silently ignored.
  switch (command) {
    case platform::ShowCommand::Maximized:
      journal.push_back("ShowWindow " + std::to_string(window) + " 3");
      return;
  }
}

void FakeDesktop::SetForegroundWindow(platform::WindowHandle window) {
  journal.push_back("SetForegroundWindow " + std::to_string(window));
}

std::unique_ptr<platform::InputFile> FakeDesktop::OpenForInput(std::u16string_view path) {
  const auto file = mailFiles.find(std::u16string(path));
  // A path not in mailFiles throws FileNotFound before anything is journaled, so a failed open
  // leaves no "open" line.
  if (file == mailFiles.end()) throw platform::MakeFailure(platform::RuntimeError::FileNotFound);
  Record("open " + Quoted(path));
  return std::make_unique<FakeInputFile>(*this, file->second);
}

void FakeDesktop::AppendDecodedAnsi(std::u16string& text, std::string_view bytes) {
  // Uses the real Windows-1252 decoding.
  platform::AppendWindows1252(text, bytes);
}

std::optional<platform::DefaultMailClient> FakeDesktop::FindDefaultMailClient() {
  // Journaled whether or not a client is set, as "none" when it is not.
  Record("default mail client -> " + (defaultMailClient ? Quoted(defaultMailClient->name) : "none"));
  return defaultMailClient;
}

std::optional<std::uint32_t> FakeDesktop::SendMail(const platform::MapiMessage& message) {
  // Indexed by the recipient kind cast to int, so To, Cc and Bcc must be 0, 1 and 2.
  static constexpr const char* kKinds[] = {"To", "Cc", "Bcc"};
  std::string line = "MAPISendMail subject " + Quoted(message.subject) + ", note " + Quoted(message.noteText);
  for (const platform::MapiRecipient& recipient : message.recipients) {
    line += std::string(", ") + kKinds[static_cast<int>(recipient.kind)] + " " + Quoted(recipient.name) + " " +
            Quoted(recipient.address);
  }
  for (const platform::MapiFile& file : message.files) line += ", file " + Quoted(file.path) + " " + Quoted(file.name);
  // An empty mapiAnswer is journaled as "not loaded" and returned as such.
  Record(line + " -> " + (mapiAnswer ? std::to_string(*mapiAnswer) : "not loaded"));
  return mapiAnswer;
}

std::optional<std::u16string> FakeDesktop::FindNewOutlook() {
  Record("new Outlook -> " + (newOutlook ? Quoted(*newOutlook) : "none"));
  return newOutlook;
}

std::unique_ptr<platform::TemporaryFile> FakeDesktop::CreateTemporaryFile(std::u16string_view extension) {
  // Writes into temporaryFileBytes; a planned failure of "write" fails a write, of "close" the close.
  class FakeTemporaryFile final : public platform::TemporaryFile {
   public:
    FakeTemporaryFile(FakeDesktop& desktop, std::u16string path) : desktop_(desktop), path_(std::move(path)) {}
    // The delete is journaled on destruction whether or not Close ran.
    ~FakeTemporaryFile() override { desktop_.journal.push_back("delete " + Quoted(path_)); }
    void Write(std::string_view bytes) override {
      // Record lets a planned "write" failure fire. A good write drops its line again, so writes
      // never show in the journal; a failed one throws first, keeping "write FAILS" and appending
      // no bytes.
      desktop_.Record("write");
      desktop_.journal.pop_back();
      desktop_.temporaryFileBytes += bytes;
    }
    const std::u16string& Path() const override { return path_; }
    void Close() override { desktop_.Record("close " + Quoted(path_)); }

   private:
    FakeDesktop& desktop_;
    std::u16string path_;
  };
  // The path depends only on the extension, so two temporary files of one extension share a path.
  const std::u16string path = u"C:\\Temp\\message" + std::u16string(extension);
  Record("create temporary file -> " + Quoted(path));
  // Cleared here, so temporaryFileBytes holds only what went to the latest temporary file.
  temporaryFileBytes.clear();
  return std::make_unique<FakeTemporaryFile>(*this, path);
}

void FakeDesktop::StartAndWait(std::u16string_view program, std::u16string_view file, std::chrono::milliseconds limit) {
  // Starts nothing; only the program, the file and the wait limit in milliseconds are journaled.
  Record("start " + Quoted(program) + " " + Quoted(file) + ", wait " + std::to_string(limit.count()) + " ms");
}

std::vector<std::string> JournalOf(const std::vector<oracles::Step>& steps, platform::WindowHandle notesWindow) {
  Names names;
  std::vector<std::string> lines;
  for (const Step& step : steps) {
    // " FAILS" is appended as Record appends it to an operation that a plan makes throw.
    lines.push_back(Line(step, names, notesWindow) + (step.failed ? " FAILS" : ""));
    // Stored after the line is built, so a step cannot refer to the object it makes itself.
    if (!step.makes.empty()) names[step.makes] = Utf8Of(step.member);
  }
  return lines;
}

}  // namespace testing_support

// The Notes stand-in: a COM local server under "Notes.NotesSession" and
// "Notes.NotesUIWorkspace" with the members Quorvel uses, and a main window of
// class "NOTES" as the real client has.
#include <windows.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dispatch_object.h"
#include "message_window.h"
#include "server.h"

namespace standins {
namespace {

// The only object type EMBEDOBJECT accepts; any other gets kNotesBadEmbedType.
constexpr long kEmbedAttachment = 1454;
// Invented error numbers of the stand-in, in the range a Notes client uses.
enum NotesError : WORD {
  kNotesFileCannotBeOpened = 4005,
  kNotesDatabaseNotOpen = 4063,
  kNotesBadEmbedType = 4171,
  kNotesNotInEditMode = 4407,
  kNotesFieldNotFound = 4412,
};

// Set by OpenNotesMainWindow and cleared at its WM_DESTROY. It is the owner of memo windows and is
// read by JournalNotesWindow. It stays null when the settings ask for no window or creation
// failed.
HWND notesMainWindow = nullptr;

// What a document holds; shared by the document and its rich-text items
// without COM references, so that each object's release is the client's own.
struct MemoData {
  // std::less<> lets Get look up a wstring_view without building a wstring.
  std::map<std::wstring, std::wstring, std::less<>> items;  // the shown text by the item's name as Document spells it
  std::vector<std::wstring> attachments;

  // An item never put reads as an empty string.
  std::wstring Get(std::wstring_view name) const {
    const auto item = items.find(name);
    return item != items.end() ? item->second : std::wstring();
  }
};

Outcome NotFound() { return Outcome::Failing(DISP_E_MEMBERNOTFOUND); }

class RichTextItem final : public StandinObject {
 public:
  RichTextItem(Server& server, std::shared_ptr<MemoData> memo)
      : StandinObject(server, L"richtext", {{L"EMBEDOBJECT", Access::Method}}), memo_(std::move(memo)) {}

 protected:
  // Takes four arguments: a type number, a string that is only type-checked, the source path, and
  // the name recorded for the attachment. Type and file are checked before anything is stored, so
  // a failing call leaves the memo unchanged.
  Outcome Call(std::size_t, InvokeKind, std::span<const VARIANT* const> arguments) override {
    if (arguments.size() != 4) return BadCount();
    const std::optional<long> type = NumberArgument(*arguments[0]);
    const std::optional<std::wstring> source = StringArgument(*arguments[2]);
    const std::optional<std::wstring> name = StringArgument(*arguments[3]);
    if (!type || !StringArgument(*arguments[1]) || !source || !name) return BadType();
    if (*type != kEmbedAttachment)
      return Outcome::Exception(kNotesBadEmbedType, 0, L"Invalid object type for method argument");
    // Notes reads the file at once: a path it cannot open, a relative one too, is an error here.
    if (!ClientCanOpen(*source)) return Outcome::Exception(kNotesFileCannotBeOpened, 0, L"File cannot be opened");
    // Listed under the given name, not the source file's name, in the memo the Document shares, so
    // a memo window opened later shows it.
    memo_->attachments.push_back(*name);
    return Outcome::Object(new TextObject(GetServer(), L"embeddedobject", L"Name", *name, NotFound));
  }

 private:
  std::shared_ptr<MemoData> memo_;
};

class Document final : public StandinObject {
 public:
  explicit Document(Server& server)
      : StandinObject(server, L"document",
                      {{L"CREATERICHTEXTITEM", Access::Method},
                       {L"Subject", Access::Property},
                       {L"SendTo", Access::Property},
                       {L"CopyTo", Access::Property},
                       {L"BlindCopyTo", Access::Property},
                       {L"Body", Access::Property}}),
        memo_(std::make_shared<MemoData>()) {}
  const MemoData& Memo() const { return *memo_; }

 protected:
  Outcome Call(std::size_t member, InvokeKind kind, std::span<const VARIANT* const> arguments) override {
    // Member 0 is CREATERICHTEXTITEM; its name argument is only type-checked, and each call
    // returns a new item over the same memo.
    if (member == 0) {
      if (arguments.size() != 1) return BadCount();
      if (!StringArgument(*arguments[0])) return BadType();
      return Outcome::Object(new RichTextItem(GetServer(), memo_));
    }
    // Other members are properties, keyed by their spelling in the member list, which is the
    // spelling MemoContent reads back.
    const std::wstring name(Members()[member].name);
    if (kind == InvokeKind::Put) {
      // Stores the value's shown text; a get of a property never put returns an empty string.
      memo_->items[name] = DisplayText(*arguments[0]);
      return Outcome::Nothing();
    }
    return Outcome::Text(memo_->Get(name));
  }

 private:
  std::shared_ptr<MemoData> memo_;
};

class Database final : public StandinObject {
 public:
  explicit Database(Server& server)
      : StandinObject(server, L"database", {{L"OPENMAIL", Access::Method}, {L"CreateDocument", Access::Method}}) {}

 protected:
  // Both methods take no arguments. OPENMAIL only marks this object open. CreateDocument fails
  // until that has happened on the same Database, and each document gets a memo of its own.
  Outcome Call(std::size_t member, InvokeKind, std::span<const VARIANT* const> arguments) override {
    if (!arguments.empty()) return BadCount();
    if (member == 0) {
      open_ = true;
      return Outcome::Nothing();
    }
    if (!open_) return Outcome::Exception(kNotesDatabaseNotOpen, 0, L"Database has not been opened yet");
    return Outcome::Object(new Document(GetServer()));
  }

 private:
  bool open_ = false;
};

class Session final : public StandinObject {
 public:
  explicit Session(Server& server) : StandinObject(server, L"session", {{L"GETDATABASE", Access::Method}}) {}

 protected:
  // GETDATABASE needs two strings but reads neither; each call returns a new, unopened Database.
  Outcome Call(std::size_t, InvokeKind, std::span<const VARIANT* const> arguments) override {
    if (arguments.size() != 2) return BadCount();
    if (!StringArgument(*arguments[0]) || !StringArgument(*arguments[1])) return BadType();
    return Outcome::Object(new Database(GetServer()));
  }
};

class UIDocument final : public StandinObject {
 public:
  UIDocument(Server& server, HWND window, bool editMode)
      : StandinObject(server, L"uidocument", {{L"GOTOFIELD", Access::Method}}), window_(window), editMode_(editMode) {}

 protected:
  // Checks run in order: argument count, type, window still open, edit mode, known field. Only
  // then is the focus tried, and a failed focus still succeeds, with the observation saying none.
  Outcome Call(std::size_t, InvokeKind, std::span<const VARIANT* const> arguments) override {
    if (arguments.size() != 1) return BadCount();
    const std::optional<std::wstring> field = StringArgument(*arguments[0]);
    if (!field) return BadType();
    if (!IsWindow(window_)) return Outcome::Exception(kNotesFieldNotFound, 0, L"Document window is closed");
    // Valid only in edit mode, as HCL's reference of NotesUIDocument.GotoField says.
    if (!editMode_) return Outcome::Exception(kNotesNotInEditMode, 0, L"Document is not in edit mode");
    // $FILE is left out, so the attachments row is never a target although the window shows it.
    static constexpr std::wstring_view kFields[] = {L"SendTo", L"CopyTo", L"BlindCopyTo", L"Subject", L"Body"};
    if (std::ranges::none_of(kFields, [&](std::wstring_view known) { return SameName(known, *field); })) {
      return Outcome::Exception(kNotesFieldNotFound, 0, L"Cannot locate field " + *field);
    }
    Outcome outcome;
    outcome.observations.push_back(FocusMessageField(window_, *field) ? L"memo-window focus=" + *field
                                                                      : L"memo-window focus=none");
    return outcome;
  }

 private:
  HWND window_;
  bool editMode_;
};

// Builds the window content from the memo as it is now; names are joined with "; ", so a.pdf and
// b.txt show as "a.pdf; b.txt". Keys match the GOTOFIELD names, and Body, the one multi-line
// field, comes last to take the rest of the window.
MessageContent MemoContent(const MemoData& memo) {
  std::wstring attachments;
  for (const std::wstring& name : memo.attachments) attachments += (attachments.empty() ? L"" : L"; ") + name;
  return {L"New Memo - Notes stand-in",
          L"New memo, not sent. (Lotus Notes stand-in for tests and the demo.)",
          {{L"SendTo", L"To:", memo.Get(L"SendTo")},
           {L"CopyTo", L"cc:", memo.Get(L"CopyTo")},
           {L"BlindCopyTo", L"bcc:", memo.Get(L"BlindCopyTo")},
           {L"Subject", L"Subject:", memo.Get(L"Subject")},
           {L"$FILE", L"Attachments:", attachments},
           {L"Body", L"Body:", memo.Get(L"Body"), true}}};
}

class Workspace final : public StandinObject {
 public:
  explicit Workspace(Server& server) : StandinObject(server, L"workspace", {{L"EDITDOCUMENT", Access::Method}}) {}

 protected:
  // Reads the edit-mode number and the document; any arguments past the second are ignored.
  Outcome Call(std::size_t, InvokeKind, std::span<const VARIANT* const> arguments) override {
    if (arguments.size() < 2) return BadCount();
    const std::optional<long> editMode = NumberArgument(*arguments[0]);
    if (!editMode) return BadType();
    const VARIANT& documentArgument = *arguments[1];
    IDispatch* pointer = nullptr;
    // Accepts the document as VT_DISPATCH or by reference to one; any other type leaves pointer
    // null and ends in BadType.
    if (documentArgument.vt == VT_DISPATCH)
      pointer = documentArgument.pdispVal;
    else if (documentArgument.vt == (VT_DISPATCH | VT_BYREF) && documentArgument.ppdispVal != nullptr)
      pointer = *documentArgument.ppdispVal;
    const auto* document = dynamic_cast<const Document*>(StandinObject::FromInterface(pointer));
    if (document == nullptr) return BadType();
    // The window shows what the document holds now; it keeps no reference on it.
    const HWND window = OpenMessageWindow(GetServer(), MemoContent(document->Memo()), notesMainWindow);
    if (window == nullptr) return Outcome::Failing(E_FAIL);
    // Any nonzero mode counts as edit mode for GOTOFIELD.
    Outcome outcome = Outcome::Object(new UIDocument(GetServer(), window, *editMode != 0));
    outcome.observations.push_back(L"memo-window opened");
    return outcome;
  }
};

// Paints one line of text inset 16 by 12 pixels; WM_DESTROY clears notesMainWindow and reports the
// close to the server.
LRESULT CALLBACK NotesWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = BeginPaint(window, &paint);
      RECT text;
      GetClientRect(window, &text);
      InflateRect(&text, -16, -12);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      DrawTextW(dc, L"Lotus Notes stand-in: the mail client's main window (class NOTES)", -1, &text,
                DT_LEFT | DT_TOP | DT_SINGLELINE);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_DESTROY: {
      notesMainWindow = nullptr;
      auto* server = reinterpret_cast<Server*>(GetWindowLongPtrW(window, GWLP_USERDATA));
      // User data is set only after CreateWindowExW returns, so a destroy before that finds null
      // and reports nothing.
      if (server != nullptr) server->WindowClosed();
      return 0;
    }
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

void OpenNotesMainWindow(Server& server) {
  const NotesWindowMode mode = server.GetSettings().notesWindow;
  if (mode == NotesWindowMode::None) return;
  // Redraws the whole window on resize so the painted line stays in place.
  RegisterWindowClass(L"NOTES", NotesWindowProcedure, CS_HREDRAW | CS_VREDRAW, COLOR_APPWORKSPACE);
  notesMainWindow = CreateWindowExW(0, L"NOTES", L"Workspace - Notes stand-in", WS_OVERLAPPEDWINDOW, 40, 40, 720, 520,
                                    nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (notesMainWindow == nullptr) return;
  // WM_DESTROY reads this Server address to call WindowClosed, the pair of the WindowOpened below.
  SetWindowLongPtrW(notesMainWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&server));
  server.WindowOpened();
  // Not activated: the test sees whether Quorvel brings it to the front.
  ShowWindow(notesMainWindow, mode == NotesWindowMode::Minimized ? SW_SHOWMINNOACTIVE : SW_SHOWNOACTIVATE);
}

// Writes one journal line such as "notes-window minimized background"; nothing when no main window
// exists.
void JournalNotesWindow(Server& server) {
  if (notesMainWindow == nullptr) return;
  // Minimized is tested first because a minimized window also counts as visible.
  const wchar_t* state = IsIconic(notesMainWindow)          ? L"minimized"
                         : IsZoomed(notesMainWindow)        ? L"maximized"
                         : IsWindowVisible(notesMainWindow) ? L"normal"
                                                            : L"hidden";
  const wchar_t* place = GetForegroundWindow() == notesMainWindow ? L"foreground" : L"background";
  server.GetJournal().Write(std::wstring(L"notes-window ") + state + L" " + place);
}

StandinObject* CreateNotesObject(Server& server, const StandinClass& standin) {
  // Any class not named NotesUIWorkspace, ignoring case, gets a Session.
  if (SameName(standin.name, L"NotesUIWorkspace")) return new Workspace(server);
  return new Session(server);
}

// Ties the classes from NotesClasses to CreateNotesObject and the two main-window functions;
// StandinDefinition returns it.
const ServerDefinition kNotes{L"Notes", NotesClasses(), CreateNotesObject, OpenNotesMainWindow, JournalNotesWindow};

}  // namespace

const ServerDefinition& StandinDefinition() { return kNotes; }

}  // namespace standins

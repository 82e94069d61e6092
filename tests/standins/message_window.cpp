/*
 * Builds and runs a top-level window that shows a MessageContent as a bold banner line over
 * labelled rows, each a static label beside an edit control, with a multi-line field taking the
 * rest of the height. OpenMessageWindow hands a heap MessageWindow to CreateWindowExW. Procedure
 * takes it over at WM_NCCREATE, keeps it in GWLP_USERDATA and deletes it at WM_NCDESTROY. OnCreate
 * makes the fonts, measures the labels and creates the children, and OnSize places them on every
 * resize. FocusMessageField reaches the object through the same user data, and the server hears of
 * each window that opened and later closed.
 */
#include "message_window.h"

#include <algorithm>
#include <memory>

#include "platform/win32/owners.h"
#include "server.h"

namespace standins {

using platform::win32::UniqueFont;

namespace {

// kMargin pads the window's edges; kGap separates the banner and rows, and is added to the widest
// label so edits never touch their labels.
constexpr int kMargin = 10;
constexpr int kGap = 6;

// What a field shows at most: under Wine an edit control takes seconds to lay
// out a line of 64K characters, and nobody reads that far on screen.
constexpr std::size_t kLongestShownText = 4 * 1024;

// An edit control shows a line break only as CR LF; the clients send CR alone
// (Notes and Outlook bodies) and a mail file may hold a lone LF.
std::wstring WithEditLineBreaks(std::wstring_view text) {
  // Each CR, LF or CR LF pair becomes one CR LF: L"a\rb\r\nc\nd" gives a, b, c and d on four
  // lines, and the existing CR LF is not doubled.
  std::wstring out;
  if (text.size() > kLongestShownText) {
    // Cuts first, then converts only the kept part. The count is of characters cut from the input,
    // so 5000 characters show the first 4096 converted, then "904 more characters".
    return WithEditLineBreaks(text.substr(0, kLongestShownText)) + L"\r\n[... " +
           std::to_wstring(text.size() - kLongestShownText) + L" more characters]";
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\r' || text[i] == L'\n') {
      out += L"\r\n";
      // Skips the LF of a CR LF pair so that it yields one break, not two.
      if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Holds one window's child handles, fonts and layout sizes; the window owns it from WM_NCCREATE
// on.
class MessageWindow {
 public:
  MessageWindow(Server& server, MessageContent content) : server_(server), content_(std::move(content)) {}

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      // The window takes the object over here and deletes it when destroyed.
      auto* owner =
          static_cast<std::unique_ptr<MessageWindow>*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      // Releasing empties the unique_ptr in OpenMessageWindow, so that one frees nothing on
      // return; if creation fails before this message, it still owns and deletes the object.
      MessageWindow* self = owner->release();
      self->window_ = window;
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MessageWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages that come before WM_NCCREATE, or after WM_NCDESTROY cleared the slot, go to the
    // default procedure.
    if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
      case WM_CREATE:
        return self->OnCreate();
      case WM_SIZE:
        self->OnSize(LOWORD(lParam), HIWORD(lParam));
        return 0;
      case WM_DESTROY:
        // Pairs with the WindowOpened call that OpenMessageWindow makes once the window exists.
        self->server_.WindowClosed();
        return 0;
      case WM_NCDESTROY:
        // Cleared before the delete so that no later message reaches the freed object.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        delete self;
        [[fallthrough]];
      default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
  }

  // Finds the row by key ignoring case, brings the window forward, focuses that edit and puts the
  // caret at 0; true only if the focus check afterwards finds that edit.
  bool Focus(std::wstring_view key) {
    const auto row = std::ranges::find_if(rows_, [&](const Row& r) { return SameName(r.key, key); });
    if (row == rows_.end()) return false;
    SetForegroundWindow(window_);
    SetFocus(row->edit);
    SendMessageW(row->edit, EM_SETSEL, 0, 0);
    return GetFocus() == row->edit;
  }

 private:
  struct Row {
    std::wstring key;
    HWND label;
    HWND edit;
    bool multiLine;
  };

  // Fonts come first because the label widths and line height are measured with font_, and every
  // child gets it through CreateChild.
  LRESULT OnCreate() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    LOGFONTW face = metrics.lfMessageFont;
    // A negative height asks for a character height of 13 units rather than a cell height; the
    // banner font differs only in weight.
    face.lfHeight = -13;
    font_ = UniqueFont(CreateFontIndirectW(&face));
    face.lfWeight = FW_BOLD;
    bannerFont_ = UniqueFont(CreateFontIndirectW(&face));

    const HDC dc = GetDC(window_);
    const HGDIOBJ previous = SelectObject(dc, font_.Get());
    TEXTMETRICW text{};
    GetTextMetricsW(dc, &text);
    // Replaces the default of 16 with the font's real height, which every row size in OnSize is
    // built from.
    lineHeight_ = text.tmHeight;
    for (const MessageField& field : content_.fields) {
      SIZE size{};
      GetTextExtentPoint32W(dc, field.label.c_str(), static_cast<int>(field.label.size()), &size);
      // Ends as the widest label plus kGap: labels of 40 and 55 pixels give 61, the column where
      // the edits start.
      labelWidth_ = std::max(labelWidth_, static_cast<int>(size.cx) + kGap);
    }
    SelectObject(dc, previous);
    ReleaseDC(window_, dc);

    banner_ = CreateChild(L"STATIC", content_.banner, SS_LEFT | SS_NOPREFIX, 0);
    // Replaces the normal font CreateChild gave the banner.
    SendMessageW(banner_, WM_SETFONT, reinterpret_cast<WPARAM>(bannerFont_.Get()), FALSE);
    for (const MessageField& field : content_.fields) {
      Row row{field.key, CreateChild(L"STATIC", field.label, SS_LEFT | SS_NOPREFIX, 0), nullptr, field.multiLine};
      const DWORD style = field.multiLine ? WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN
                                          : WS_TABSTOP | ES_AUTOHSCROLL;
      // Single-line edits scroll sideways instead of wrapping.
      row.edit = CreateChild(L"EDIT", WithEditLineBreaks(field.value), style, WS_EX_CLIENTEDGE);
      rows_.push_back(row);
    }
    return 0;
  }

  HWND CreateChild(const wchar_t* className, const std::wstring& text, DWORD style, DWORD exStyle) {
    // Made with zero size; OnSize gives each child its place.
    const HWND child = CreateWindowExW(exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                                       window_, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
    return child;
  }

  void OnSize(int width, int height) {
    const int rowHeight = lineHeight_ + 10;
    int top = kMargin;
    MoveWindow(banner_, kMargin, top, width - 2 * kMargin, lineHeight_ + 4, TRUE);
    top += lineHeight_ + 4 + kGap;
    // With lineHeight_ 16 and labelWidth_ 61, a client 640 wide puts edits at x 71, 559 wide and
    // 26 high, each single-line row 32 pixels below the last.
    const int editLeft = kMargin + labelWidth_;
    // Kept at least 10 pixels wide, so a narrow window never gets a negative width.
    const int editWidth = std::max(width - editLeft - kMargin, 10);
    for (const Row& row : rows_) {
      if (row.multiLine) {
        MoveWindow(row.label, kMargin, top, width - 2 * kMargin, lineHeight_ + 2, TRUE);
        top += lineHeight_ + 4;
        // The multi-line edit reaches the bottom margin but is never less than one row high;
        // setting top to the height puts any later row below the visible area.
        MoveWindow(row.edit, kMargin, top, width - 2 * kMargin, std::max(height - top - kMargin, rowHeight), TRUE);
        top = height;
      } else {
        // The label is lowered 5 pixels to sit level with the text in the taller edit.
        MoveWindow(row.label, kMargin, top + 5, labelWidth_, lineHeight_ + 2, TRUE);
        MoveWindow(row.edit, editLeft, top, editWidth, rowHeight, TRUE);
        top += rowHeight + kGap;
      }
    }
  }

  Server& server_;
  MessageContent content_;
  HWND window_ = nullptr;
  HWND banner_ = nullptr;
  std::vector<Row> rows_;
  UniqueFont font_;
  UniqueFont bannerFont_;
  int lineHeight_ = 16;
  int labelWidth_ = 0;
};

}  // namespace

void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, UINT style, int backgroundColor) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = style;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = GetSysColorBrush(backgroundColor);
  windowClass.lpszClassName = name;
  RegisterClassExW(&windowClass);
}

HWND OpenMessageWindow(Server& server, const MessageContent& content, HWND owner) {
  RegisterWindowClass(kMessageWindowClass, MessageWindow::Procedure, 0, COLOR_BTNFACE);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // At most 640 by 480, smaller if the work area is, and centred in it: a 1920 by 1040 work area
  // at 0,0 gives left 640 and top 280.
  const int width = std::min(640, static_cast<int>(work.right - work.left));
  const int height = std::min(480, static_cast<int>(work.bottom - work.top));
  const int left = work.left + (work.right - work.left - width) / 2;
  const int top = work.top + (work.bottom - work.top - height) / 2;
  // The address of this unique_ptr is the creation parameter that Procedure releases.
  auto window = std::make_unique<MessageWindow>(server, content);
  const HWND handle = CreateWindowExW(0, kMessageWindowClass, content.title.c_str(), WS_OVERLAPPEDWINDOW, left, top,
                                      width, height, owner, nullptr, GetModuleHandleW(nullptr), &window);
  if (handle == nullptr) {
    // The call then fails with E_FAIL; the journal keeps Windows' reason.
    server.GetJournal().Write(L"message-window not created: error " + std::to_wstring(GetLastError()));
    return nullptr;
  }
  // Counted only once the window exists, so each WindowOpened meets one WindowClosed from
  // WM_DESTROY.
  server.WindowOpened();
  ShowWindow(handle, SW_SHOW);
  SetForegroundWindow(handle);
  return handle;
}

bool FocusMessageField(HWND window, std::wstring_view key) {
  // A user-data value is a MessageWindow address only within this process, hence the process check
  // before reading it.
  if (!IsWindow(window)) return false;
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != GetCurrentProcessId()) return false;
  auto* self = reinterpret_cast<MessageWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return self != nullptr && self->Focus(key);
}

}  // namespace standins

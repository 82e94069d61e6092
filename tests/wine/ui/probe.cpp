// UiProbe.dll: loaded into a program under test by a WH_CALLWNDPROC hook on
// its window thread. When the form receives the probe message it writes:
//   dpi <LOGPIXELSY> aware <0|1>
//   icons <big width> <big height> <small width> <small height> metrics <SM_CXICON> <SM_CXSMICON>
//   font <child index> <height> <weight> <italic 0|1> <underline 0|1> <strikeout 0|1> <charset>
//        <weight drawn> <cell height drawn> <width of the legend's longest line> <face>\t<face drawn>
// with one font line for each child window, in Z order.
// Asked to drop files instead, it posts the form WM_DROPFILES as a drop from
// Explorer arrives.
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <initializer_list>
#include <cwchar>
#include <string>
#include <string_view>

#include "platform/win32/owners.h"
#include "probe_protocol.h"

namespace {

using UniqueBitmap = platform::win32::UniqueResource<HBITMAP, platform::win32::DeleteGdiObject>;

// The numbers, each after a blank.
std::wstring Numbers(std::initializer_list<long> numbers) {
  std::wstring text;
  for (const long number : numbers) text += L" " + std::to_wstring(number);
  return text;
}

SIZE IconSize(HICON icon) {
  ICONINFO info{};
  if (icon == nullptr || !GetIconInfo(icon, &info)) return {};
  const UniqueBitmap colour(info.hbmColor);
  const UniqueBitmap mask(info.hbmMask);
  BITMAP bitmap{};
  GetObjectW(colour ? colour.Get() : mask.Get(), sizeof bitmap, &bitmap);
  // A monochrome icon keeps image and mask in one bitmap of double height.
  return {bitmap.bmWidth, colour ? bitmap.bmHeight : bitmap.bmHeight / 2};
}

// The font as asked for, and as the system draws it.
std::wstring FontLine(int index, HWND control) {
  const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  LOGFONTW asked{};
  if (font == nullptr || GetObjectW(font, sizeof asked, &asked) == 0) return L"font" + Numbers({index}) + L" none\n";
  const HDC screen = GetDC(control);
  const HGDIOBJ previous = SelectObject(screen, font);
  TEXTMETRICW drawn{};
  GetTextMetricsW(screen, &drawn);
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(screen, LF_FACESIZE, face);
  SIZE extent{};
  GetTextExtentPoint32W(screen, L"email attachment files", 22, &extent);
  SelectObject(screen, previous);
  ReleaseDC(control, screen);
  return L"font" +
         Numbers({index, asked.lfHeight, asked.lfWeight, asked.lfItalic != 0, asked.lfUnderline != 0,
                  asked.lfStrikeOut != 0, asked.lfCharSet, drawn.tmWeight, drawn.tmHeight, extent.cx}) +
         L" " + asked.lfFaceName + L"\t" + face + L"\n";
}

std::wstring Report(HWND form) {
  const HDC screen = GetDC(nullptr);
  std::wstring report = L"dpi" + Numbers({GetDeviceCaps(screen, LOGPIXELSY)}) + L" aware" +
                        Numbers({IsProcessDPIAware() != FALSE}) + L"\n";
  ReleaseDC(nullptr, screen);
  const SIZE big = IconSize(reinterpret_cast<HICON>(SendMessageW(form, WM_GETICON, ICON_BIG, 0)));
  const SIZE small = IconSize(reinterpret_cast<HICON>(SendMessageW(form, WM_GETICON, ICON_SMALL, 0)));
  report += L"icons" + Numbers({big.cx, big.cy, small.cx, small.cy}) + L" metrics" +
            Numbers({GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CXSMICON)}) + L"\n";
  int index = 0;
  for (HWND child = GetWindow(form, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    report += FontLine(index++, child);
  }
  return report;
}

// As a drop from Explorer arrives: a DROPFILES block in global memory, which
// the window frees with DragFinish. Each path is ended by a line feed.
void PostDrop(HWND form, std::wstring_view paths) {
  const HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + (paths.size() + 1) * sizeof(wchar_t));
  auto* drop = memory != nullptr ? static_cast<DROPFILES*>(GlobalLock(memory)) : nullptr;
  if (drop == nullptr) return;
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  std::replace_copy(paths.begin(), paths.end(), reinterpret_cast<wchar_t*>(drop + 1), L'\n', L'\0');
  GlobalUnlock(memory);
  if (!PostMessageW(form, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0)) GlobalFree(memory);
}

void Answer(HWND form) {
  const platform::win32::UniqueHandle mapping(
      OpenFileMappingW(FILE_MAP_WRITE, FALSE, ui_tests::ReportMappingName(GetCurrentProcessId()).c_str()));
  if (!mapping.Valid()) return;
  const ui_tests::UniqueView view(MapViewOfFile(mapping.Get(), FILE_MAP_WRITE, 0, 0, ui_tests::kReportBytes));
  if (!view) return;
  auto* text = static_cast<wchar_t*>(view.Get());
  const std::wstring_view request(text, wcsnlen(text, ui_tests::kReportBytes / sizeof(wchar_t)));
  if (request.starts_with(ui_tests::kDropRequest)) {
    PostDrop(form, request.substr(std::wcslen(ui_tests::kDropRequest)));
    return;
  }
  const std::wstring report = Report(form);
  const std::size_t units = std::min<std::size_t>(report.size(), ui_tests::kReportBytes / sizeof(wchar_t) - 1);
  report.copy(text, units);
  text[units] = L'\0';
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK ProbeHook(int code, WPARAM wParam, LPARAM lParam) {
  static const UINT probeMessage = RegisterWindowMessageW(ui_tests::kProbeMessageName);
  if (code == HC_ACTION) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (call->message == probeMessage) Answer(call->hwnd);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

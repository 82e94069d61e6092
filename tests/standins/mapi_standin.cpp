// The Simple MAPI stand-in, MapiStandin.dll: the DLL that the default mail
// client's key names as its DLLPath. mapi32.dll loads it into the program's
// process and passes MAPISendMailW on to it, which is what the programs call
// where mapi32.dll has it (Windows 8 and later, and Wine). It journals what
// it receives, one fact a line, shows nothing, sends nothing, and answers
// SUCCESS_SUCCESS, or the number of a "MAPISendMail" fault of kind hresult.
#include <windows.h>

#include <string>
#include <string_view>

#include "folders.h"
#include "journal.h"
#include "journal_text.h"
#include "same_name.h"
#include "settings.h"
#include "simple_mapi.h"
#include "window_lookup.h"

namespace standins {
namespace {

std::wstring Text(const wchar_t* text) { return text != nullptr ? JournalText(text) : L"null"; }

std::wstring Number(ULONG_PTR value) { return std::to_wstring(value); }

std::wstring RecipientClass(ULONG recipientClass) {
  constexpr const wchar_t* kNames[] = {L"MAPI_ORIG", L"MAPI_TO", L"MAPI_CC", L"MAPI_BCC"};
  return recipientClass < std::size(kNames) ? kNames[recipientClass] : L"class-" + Number(recipientClass);
}

std::wstring RecipientText(const MapiRecipDescW& recipient) {
  return RecipientClass(recipient.ulRecipClass) + L" name=" + Text(recipient.lpszName) + L" address=" +
         Text(recipient.lpszAddress) + L" entry-id-size=" + Number(recipient.ulEIDSize);
}

std::wstring FileText(const MapiFileDescW& file) {
  return L"path=" + Text(file.lpszPathName) + L" name=" + Text(file.lpszFileName) + L" position=" +
         Hex(file.nPosition) + L" flags=" + Hex(file.flFlags) + L" type=" +
         (file.lpFileType != nullptr ? L"given" : L"null");
}

template <class Item, class Format>
void JournalEach(const Journal& journal, std::wstring_view kind, const Item* items, ULONG count, Format format) {
  if (items == nullptr && count != 0) {
    journal.Write(L"mapi " + std::wstring(kind) + L"s null count=" + Number(count));
    return;
  }
  for (ULONG i = 0; i < count; ++i) journal.Write(L"mapi " + std::wstring(kind) + L" " + format(items[i]));
}

// The window a dialog of the mail client would belong to.
std::wstring UiParamText(ULONG_PTR uiParam) {
  if (uiParam == 0) return L"0";
  const HWND window = reinterpret_cast<HWND>(uiParam);
  if (!IsWindow(window)) return L"not-a-window";
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return L"window class=" + QuoteText(wine_tests::WindowClass(window)) +
         (process == GetCurrentProcessId() ? L" process=caller" : L" process=other");
}

void JournalMessage(const Journal& journal, const MapiMessageW* message) {
  if (message == nullptr) {
    journal.Write(L"mapi message null");
    return;
  }
  journal.Write(L"mapi message reserved=" + Number(message->ulReserved) + L" flags=" + Hex(message->flFlags) +
                L" type=" + Text(message->lpszMessageType) + L" date=" + Text(message->lpszDateReceived) +
                L" conversation=" + Text(message->lpszConversationID));
  journal.Write(L"mapi subject " + Text(message->lpszSubject));
  journal.Write(L"mapi note-text " + Text(message->lpszNoteText));
  journal.Write(L"mapi originator " +
                (message->lpOriginator != nullptr ? RecipientText(*message->lpOriginator) : L"none"));
  JournalEach(journal, L"recipient", message->lpRecips, message->nRecipCount,
              [](const auto& recipient) { return RecipientText(recipient); });
  JournalEach(journal, L"file", message->lpFiles, message->nFileCount, [](const auto& file) { return FileText(file); });
}

// Calls count per process, as a fault's occurrence does.
ULONG Answer(const Journal& journal, const Settings& settings) {
  static int calls = 0;
  ++calls;
  for (const Fault& fault : settings.faults) {
    if (fault.kind != Fault::Kind::HResult || !SameName(fault.target, kMapiSendMailFault)) continue;
    if (fault.occurrence != 0 && fault.occurrence != calls) continue;
    const ULONG code = static_cast<ULONG>(fault.number);
    journal.Write(L"mapi answer " + Number(code) + L" [injected]");
    return code;
  }
  journal.Write(L"mapi answer " + Number(SUCCESS_SUCCESS));
  return SUCCESS_SUCCESS;
}

ULONG SendMail(LHANDLE session, ULONG_PTR uiParam, const MapiMessageW* message, FLAGS flags) {
  // Read at each call: the DLL stays loaded while one test after another sets it up.
  const Settings settings = ReadSettingsFile(wine_tests::ModuleFolder() + L"\\" + std::wstring(kSettingsFileName));
  Journal journal;
  journal.SetPath(settings.journalPath);
  journal.Write(L"mapi call MAPISendMailW");
  journal.Write(L"mapi flags " + Hex(flags));
  journal.Write(L"mapi ui-param " + UiParamText(uiParam));
  journal.Write(L"mapi session " + Number(session));
  JournalMessage(journal, message);
  return Answer(journal, settings);
}

}  // namespace
}  // namespace standins

extern "C" __declspec(dllexport) ULONG WINAPI
    MAPISendMailW(LHANDLE session, ULONG_PTR uiParam, standins::MapiMessageW* message, FLAGS flags, ULONG) {
  return standins::SendMail(session, uiParam, message, flags);
}

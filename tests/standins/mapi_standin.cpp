// The Simple MAPI stand-in, MapiStandin.dll: the DLL that the default mail
// client's key names as its DLLPath. mapi32.dll loads it into the program's
// process and passes MAPISendMailW and MAPISendMail on to it. It journals what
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

std::wstring Widened(const char* text, UINT codePage) {
  const int length = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
  if (length <= 1) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text, -1, wide.data(), length);
  wide.pop_back();  // the terminating NUL
  return wide;
}

// A text as the journal writes it. codePage is that of the ANSI export's text.
std::wstring Text(const wchar_t* text, UINT) { return text != nullptr ? JournalText(text) : L"null"; }
std::wstring Text(const char* text, UINT codePage) {
  return text != nullptr ? JournalText(Widened(text, codePage)) : L"null";
}

std::wstring Number(ULONG_PTR value) { return std::to_wstring(value); }

std::wstring RecipientClass(ULONG recipientClass) {
  constexpr const wchar_t* kNames[] = {L"MAPI_ORIG", L"MAPI_TO", L"MAPI_CC", L"MAPI_BCC"};
  return recipientClass < std::size(kNames) ? kNames[recipientClass] : L"class-" + Number(recipientClass);
}

// Recipients and files are ANSI text in the ANSI export whatever the message says.
template <class Recipient>
std::wstring RecipientText(const Recipient& recipient) {
  return RecipientClass(recipient.ulRecipClass) + L" name=" + Text(recipient.lpszName, CP_ACP) + L" address=" +
         Text(recipient.lpszAddress, CP_ACP) + L" entry-id-size=" + Number(recipient.ulEIDSize);
}

template <class File>
std::wstring FileText(const File& file) {
  return L"path=" + Text(file.lpszPathName, CP_ACP) + L" name=" + Text(file.lpszFileName, CP_ACP) + L" position=" +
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

template <class Message>
void JournalMessage(const Journal& journal, const Message* message) {
  if (message == nullptr) {
    journal.Write(L"mapi message null");
    return;
  }
  // The ANSI message's own texts are UTF-8 when its ulReserved says CP_UTF8.
  const UINT own = message->ulReserved == CP_UTF8 ? CP_UTF8 : CP_ACP;
  journal.Write(L"mapi message reserved=" + Number(message->ulReserved) + L" flags=" + Hex(message->flFlags) +
                L" type=" + Text(message->lpszMessageType, own) + L" date=" + Text(message->lpszDateReceived, own) +
                L" conversation=" + Text(message->lpszConversationID, own));
  journal.Write(L"mapi subject " + Text(message->lpszSubject, own));
  journal.Write(L"mapi note-text " + Text(message->lpszNoteText, own));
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

template <class Message>
ULONG SendMail(std::wstring_view exportName, LHANDLE session, ULONG_PTR uiParam, const Message* message, FLAGS flags) {
  // Read at each call: the DLL stays loaded while one test after another sets it up.
  const Settings settings = ReadSettingsFile(wine_tests::ModuleFolder() + L"\\" + std::wstring(kSettingsFileName));
  Journal journal;
  journal.SetPath(settings.journalPath);
  journal.Write(L"mapi call " + std::wstring(exportName));
  journal.Write(L"mapi flags " + Hex(flags));
  journal.Write(L"mapi ui-param " + UiParamText(uiParam));
  journal.Write(L"mapi session " + Number(session));
  JournalMessage(journal, message);
  return Answer(journal, settings);
}

}  // namespace
}  // namespace standins

extern "C" __declspec(dllexport) ULONG WINAPI
    MAPISendMail(LHANDLE session, ULONG_PTR uiParam, lpMapiMessage message, FLAGS flags, ULONG) {
  return standins::SendMail(L"MAPISendMail", session, uiParam, message, flags);
}

extern "C" __declspec(dllexport) ULONG WINAPI
    MAPISendMailW(LHANDLE session, ULONG_PTR uiParam, standins::MapiMessageW* message, FLAGS flags, ULONG) {
  return standins::SendMail(L"MAPISendMailW", session, uiParam, message, flags);
}

// Simple MAPI's MAPISendMail as the MAPI stand-in serves it and the tests call
// it. mingw-w64's <mapi.h> declares the ANSI structures only; the wide ones
// are laid out here as Windows' mapi.h has them.
#pragma once

#include <windows.h>
#include <mapi.h>

namespace standins {

struct MapiRecipDescW {
  ULONG ulReserved;
  ULONG ulRecipClass;  // MAPI_ORIG, MAPI_TO, MAPI_CC, MAPI_BCC
  PWSTR lpszName;
  PWSTR lpszAddress;
  ULONG ulEIDSize;
  PVOID lpEntryID;
};

struct MapiFileDescW {
  ULONG ulReserved;
  ULONG flFlags;    // MAPI_OLE, MAPI_OLE_STATIC
  ULONG nPosition;  // where in the note text; 0xFFFFFFFF: anywhere
  PWSTR lpszPathName;
  PWSTR lpszFileName;
  PVOID lpFileType;
};

struct MapiMessageW {
  ULONG ulReserved;
  PWSTR lpszSubject;
  PWSTR lpszNoteText;
  PWSTR lpszMessageType;
  PWSTR lpszDateReceived;
  PWSTR lpszConversationID;
  FLAGS flFlags;
  MapiRecipDescW* lpOriginator;
  ULONG nRecipCount;
  MapiRecipDescW* lpRecips;
  ULONG nFileCount;
  MapiFileDescW* lpFiles;
};

using MapiSendMailW = ULONG(WINAPI*)(LHANDLE session, ULONG_PTR uiParam, MapiMessageW* message, FLAGS flags,
                                     ULONG reserved);
using MapiSendMailA = LPMAPISENDMAIL;

// What a fault of the MAPI stand-in is named after, for either export.
inline constexpr wchar_t kMapiSendMailFault[] = L"MAPISendMail";

}  // namespace standins

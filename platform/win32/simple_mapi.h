// Simple MAPI's Unicode structures, which mingw-w64's <mapi.h> does not
// declare (it has the ANSI ones), laid out as Windows' mapi.h has them
// (Microsoft Learn, "MAPISENDMAILW callback function (mapi.h)").
#pragma once

#include <windows.h>
#include <mapi.h>

namespace platform::win32 {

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

}  // namespace platform::win32

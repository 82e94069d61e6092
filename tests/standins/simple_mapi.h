// Simple MAPI's MAPISendMail as the MAPI stand-in serves it and the tests call
// it: the programs' own declaration of the wide structures.
#pragma once

#include <windows.h>
#include <mapi.h>

#include "platform/win32/simple_mapi.h"

namespace standins {

using platform::win32::MapiFileDescW;
using platform::win32::MapiMessageW;
using platform::win32::MapiRecipDescW;
using platform::win32::MapiSendMailW;
using MapiSendMailA = LPMAPISENDMAIL;

// What a fault of the MAPI stand-in is named after, for either export.
inline constexpr wchar_t kMapiSendMailFault[] = L"MAPISendMail";

}  // namespace standins

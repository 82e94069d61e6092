// Simple MAPI's MAPISendMailW as the MAPI stand-in serves it: the programs'
// own declaration of the wide structures, and the name a test's fault gives it.
#pragma once

#include "platform/win32/simple_mapi.h"

namespace standins {

using platform::win32::MapiFileDescW;
using platform::win32::MapiMessageW;
using platform::win32::MapiRecipDescW;

// What a fault of the MAPI stand-in is named after.
inline constexpr wchar_t kMapiSendMailFault[] = L"MAPISendMail";

}  // namespace standins

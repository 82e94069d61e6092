// The Outlook hand-off: has Outlook show a new mail item built from one mail file.
#pragma once

#include <string>

#include "mailfile/mail_file.h"
#include "platform/desktop.h"

namespace outlook {

inline constexpr std::u16string_view kOutlookNotInstalled = u"Microsoft Outlook is not installed!";

// Never throws: every failure is reported in one critical box, but for no
// Outlook class at all, which it leaves to the caller (ClientClassMissing).
// Gives how the hand-off ended. CC and BCC are set only where the mail file
// gives them.
platform::HandOff SendWithOutlook(platform::ClientDesktop& desktop, const mailfile::MailFields& fields);

}  // namespace outlook

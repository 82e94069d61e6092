// The Outlook hand-off: has Outlook show a new mail item built from one mail file.
#pragma once

#include <string>

#include "mailfile/mail_file.h"
#include "platform/desktop.h"

namespace outlook {

// Never throws: every failure is reported in one critical box. Gives how the
// hand-off ended. CC and BCC are set only where the mail file gives them.
platform::HandOff SendWithOutlook(platform::ClientDesktop& desktop, const mailfile::MailFields& fields);

}  // namespace outlook

// The ways to a mail client other than the program's own, for a computer
// where the program's automation class is not registered at all: the
// default mail client through Simple MAPI, then the new Outlook for Windows.
#pragma once

#include <string_view>

#include "mailfile/mail_file.h"
#include "platform/desktop.h"
#include "platform/failure_report.h"

namespace routes {

// Hands fields to the first way that serves, and gives how it ended:
// Completed once a mail client has the message open (or its user cancelled
// it there); Failed after one box that says what failed; ClientNotInstalled
// after the box notInstalledText where no way serves.
platform::HandOff HandOffElsewhere(platform::RouteDesktop& desktop, const mailfile::MailFields& fields,
                                   std::u16string_view notInstalledText);

}  // namespace routes

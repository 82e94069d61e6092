// The Lotus Notes hand-off: brings the Notes client to the front and opens a
// new memo built from one mail file in its editor.
#pragma once

#include <string>

#include "mailfile/mail_file.h"
#include "platform/desktop.h"

namespace notes {

inline constexpr std::u16string_view kNotesNotInstalled = u"Lotus Notes is not installed!";

// Creates and drops a session so that Notes is running, lets waiting window
// messages through twice, then maximises the Notes main window and brings it
// to the front when there is one. A failed creation passes to the caller.
void ActivateNotesWindow(platform::ClientDesktop& desktop);

// Never throws: every failure is reported in one critical box, but for no
// Notes class at all, which it leaves to the caller (ClientClassMissing).
// Gives how the hand-off ended. Without copy recipients CopyTo goes over as
// the null string, without blind-copy recipients BlindCopyTo as the empty one.
platform::HandOff SendWithNotes(platform::ClientDesktop& desktop, const mailfile::MailFields& fields);

}  // namespace notes

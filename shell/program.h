// What sets Quorvel and Zembrik apart: name, window caption and composer.
#pragma once

#include <string_view>

#include "mailfile/mail_file.h"

namespace shell {

// The program's composer. It reports every failure itself and tells only how
// the hand-off ended.
using Composer = platform::HandOff (*)(platform::ClientDesktop& desktop, const mailfile::MailFields& fields);

struct Program {
  std::u16string_view name;     // message box titles, version resource
  std::u16string_view caption;  // Form1's title bar
  Composer composer;
  // The box where neither the composer's mail client nor any other is there.
  std::u16string_view notInstalled;
};

// The one place that decides where a message goes: to the program's own mail
// client through its composer and, where that client's class is not there at
// all, to another one the computer has. Gives how the hand-off ended, after
// at most one box.
platform::HandOff HandOffMessage(platform::Desktop& desktop, const Program& program,
                                 const mailfile::MailFields& fields);

}  // namespace shell

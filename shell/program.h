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
};

}  // namespace shell

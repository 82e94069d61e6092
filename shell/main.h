// Start-up: a command-line tail is a mail file to hand off; no tail opens the window.
#pragma once

#include <functional>

#include "platform/desktop.h"
#include "platform/exit_codes.h"
#include "shell/program.h"

namespace shell {

using platform::kExitClientNotInstalled;
using platform::kExitHandedOff;
using platform::kExitHandOffFailed;
using platform::kExitMailFileUnreadable;
using platform::kExitNoMailFile;

// showForm1 creates the main window and shows it, not modal and without an
// owner, and returns at once. Gives the exit code of a command-line run, and
// kExitHandedOff in window mode. A failure of the reader passes out of Main.
int Main(platform::Desktop& desktop, const Program& program, const std::function<void()>& showForm1);

}  // namespace shell

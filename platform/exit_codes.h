// The exit codes of Quorvel and Zembrik, so that a batch job can tell how a
// command-line run ended. MailFileCheck gives the same codes where it means
// the same, and names them where it says what the programs would do.
#pragma once

namespace platform {

inline constexpr int kExitHandedOff = 0;           // the composer ran to its end without a box; and window mode
inline constexpr int kExitMailFileUnreadable = 1;  // the mail file passed the lookup but could not be read
inline constexpr int kExitNoMailFile = 2;          // the path names no mail file
inline constexpr int kExitClientNotInstalled = 3;  // after the "... is not installed!" box
inline constexpr int kExitHandOffFailed = 4;       // after the "Error: ..." box

}  // namespace platform

// A message written as an Internet message file (.eml) that a mail client
// opens as an unsent draft: the route to a client that no other program can
// drive by automation, as the new Outlook for Windows.
#pragma once

#include <string>
#include <vector>

#include "platform/desktop.h"
#include "routes/recipients.h"

namespace routes {

struct EmlAttachment {
  std::u16string path;      // the full path it is read from
  std::u16string fileName;  // the name the message gives it, shown to the user
};

// No value holds a NUL character: the caller refuses such text before.
struct EmlMessage {
  std::vector<Recipient> to{}, cc{}, bcc{};
  std::u16string subject{};
  // As the mail file reader gives it: each line followed by one CR, a lone LF
  // possibly inside a line.
  std::u16string body{};
  std::vector<EmlAttachment> attachments{};
};

// Writes message to out as an RFC 5322 / MIME message marked "X-Unsent: 1",
// which a mail client opens as a draft for the user to review and send:
// To, Cc and Bcc where they have recipients, the subject where there is one,
// the body as UTF-8 text (a lone surrogate as U+FFFD), each attachment as a
// part of its own. Every line ends in CR LF and holds at most 998 octets,
// header fields folded at 78 characters. Attachments are read through files
// in pieces and streamed out base64-encoded: memory use does not grow with
// their size. A file that cannot be opened or read, or an out that cannot be
// written, throws platform::Failure, out then holding part of the message.
//
// A recipient whose address is not of the form dot-atom@dot-atom (no address,
// a quoted local part, a domain literal, a non-ASCII address) goes as the
// name of an empty group, "Name <address> :;": a valid header that carries
// the text to the client, which resolves it as a name the user typed.
void WriteEml(const EmlMessage& message, platform::InputFiles& files, platform::OutputFile& out);

}  // namespace routes

// The recipients of a mail file's address line, one by one, for the routes
// that hand a message over as a file or through Simple MAPI, where each
// recipient is given on its own rather than as the line the user wrote.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace routes {

struct Recipient {
  std::u16string name;     // display name, without its quotes; empty for a bare address
  std::u16string address;  // the e-mail address without < >; empty where the part is a name for the client to resolve
  friend bool operator==(const Recipient&, const Recipient&) = default;
};

// The value split at ";" outside double quotes and angle brackets, each part
// without its outer blanks (space, tab); empty parts, and parts that name no
// one (""), dropped. "Name <a@b>" gives name and address; a bare "a@b" (one
// '@', no blanks) gives the address; anything else goes as a name for the
// mail client to resolve, as does "Name <x>" where x is no such address.
//
// A display name loses the double quotes around its quoted parts, and a
// backslash inside them takes the next character as it is (RFC 5322's
// quoted-string); a name whose quotes do not pair up is kept as written. A
// quote or "<" left open takes the rest of the value into its part, so that
// no text is lost.
std::vector<Recipient> SplitRecipients(std::u16string_view value);

}  // namespace routes

// What each way to another mail client shares: how it ended, and the
// attachments and values it hands over.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mailfile/mail_file.h"
#include "platform/desktop.h"

namespace routes {

struct RouteOutcome {
  enum class Kind {
    Served,    // the mail client has the message
    NotThere,  // this way does not serve here: the next one is tried
    Failed,    // the way is there and failed: box says what and why
  };
  Kind kind = Kind::NotThere;
  std::u16string box{};
};

// An attachment that passes the programs' test: the path the mail client
// gets, and the name the lookup found.
struct FoundFile {
  std::u16string path;
  std::u16string name;
};

// The attachments of fields that name a normal file, in file order; a lookup
// that fails rather than finds nothing throws platform::Failure.
std::vector<FoundFile> FoundAttachments(platform::AttachmentLookup& lookup, const mailfile::MailFields& fields);

// The box for a value that holds a NUL, which neither a C string nor a
// mail client's text carries whole; nothing where none does. client: who
// would be given the values, as a sentence names it.
std::optional<std::u16string> RefusedNul(const mailfile::MailFields& fields, std::u16string_view client);

RouteOutcome SendThroughSimpleMapi(platform::RouteDesktop& desktop, const mailfile::MailFields& fields);
RouteOutcome OpenInNewOutlook(platform::RouteDesktop& desktop, const mailfile::MailFields& fields);

}  // namespace routes

/*
 * Hands a message to mail clients other than the program's own, trying each route of kRoutes in
 * order, and holds helpers the routes share: the attachments that can be found and the check for
 * NUL characters. A route that reports its client not there passes control to the next one. The
 * first route that serves or fails ends the walk, with at most one box shown.
 */
#include "routes/routes.h"

#include "platform/attachment_path.h"
#include "platform/failure.h"
#include "routes/route.h"

namespace routes {
namespace {

using Kind = RouteOutcome::Kind;

struct Route {
  RouteOutcome (*handOff)(platform::RouteDesktop& desktop, const mailfile::MailFields& fields);
};

// In the order they are tried.
constexpr Route kRoutes[] = {{SendThroughSimpleMapi}, {OpenInNewOutlook}};

}  // namespace

// Empty entries, and entries whose lookup finds no file name, are left out, so a route is given
// only files that were found. Each file keeps its path as AttachmentPathForClient gives it, along
// with its found name.
std::vector<FoundFile> FoundAttachments(platform::AttachmentLookup& lookup, const mailfile::MailFields& fields) {
  std::vector<FoundFile> found;
  for (const std::u16string& attachment : fields.attachments) {
    if (attachment.empty()) continue;
    std::u16string name = lookup.FindFileName(attachment);
    if (name.empty()) continue;
    found.push_back({platform::AttachmentPathForClient(lookup, attachment), std::move(name)});
  }
  return found;
}

std::optional<std::u16string> RefusedNul(const mailfile::MailFields& fields, std::u16string_view client) {
  const std::pair<const std::u16string*, std::u16string_view> values[] = {
      {&fields.address, u"address"}, {&fields.copyTo, u"Cc"}, {&fields.blindCopyTo, u"Bcc"},
      {&fields.subject, u"subject"}, {&fields.body, u"body"},
  };
  // Fields are checked in the order listed, so only the first one that holds a NUL is named in the
  // text.
  for (const auto& [value, name] : values) {
    if (value->find(u'\0') == std::u16string::npos) continue;
    return u"The " + std::u16string(name) + u" holds a NUL character, which " + std::u16string(client) +
           u" cannot be given without cutting it short: remove it from the mail file.";
  }
  return std::nullopt;
}

platform::HandOff HandOffElsewhere(platform::RouteDesktop& desktop, const mailfile::MailFields& fields,
                                   std::u16string_view notInstalledText) {
  for (const Route& route : kRoutes) {
    RouteOutcome outcome;
    try {
      outcome = route.handOff(desktop, fields);
    } catch (...) {
      // An attachment that cannot be looked up, as for the program's own mail client.
      outcome = {Kind::Failed, platform::GeneralErrorText(platform::CurrentFailure())};
    }
    switch (outcome.kind) {
      case Kind::Served:
        return platform::HandOff::Completed;
      case Kind::NotThere:
        continue;
      case Kind::Failed:
        desktop.ShowMessage(outcome.box, platform::MessageStyle::Critical);
        return platform::HandOff::Failed;
    }
  }
  desktop.ShowMessage(notInstalledText, platform::MessageStyle::Critical);
  return platform::HandOff::ClientNotInstalled;
}

}  // namespace routes

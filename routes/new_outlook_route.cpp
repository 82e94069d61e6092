// The new Outlook for Windows, which no other program can drive: the message
// written as an .eml file marked unsent, which it opens as a draft.
#include <chrono>
#include <memory>

#include "platform/failure.h"
#include "routes/eml_message.h"
#include "routes/recipients.h"
#include "routes/route.h"

namespace routes {
namespace {

using Kind = RouteOutcome::Kind;

// How long the file is left for the new Outlook to read, unless it ends before.
constexpr std::chrono::seconds kReadingTime{30};

}  // namespace

RouteOutcome OpenInNewOutlook(platform::RouteDesktop& desktop, const mailfile::MailFields& fields) {
  const std::optional<std::u16string> newOutlook = desktop.FindNewOutlook();
  if (!newOutlook) return {Kind::NotThere};
  if (std::optional<std::u16string> refused = RefusedNul(fields, u"the new Outlook")) {
    return {Kind::Failed, std::move(*refused)};
  }
  EmlMessage message{.to = SplitRecipients(fields.address),
                     .cc = SplitRecipients(fields.copyTo),
                     .bcc = SplitRecipients(fields.blindCopyTo),
                     .subject = fields.subject,
                     .body = fields.body};
  for (FoundFile& file : FoundAttachments(desktop, fields)) {
    message.attachments.push_back({std::move(file.path), std::move(file.name)});
  }
  // Deletes the file when it goes: after the new Outlook had it, and on every way out before.
  std::unique_ptr<platform::TemporaryFile> file;
  try {
    file = desktop.CreateTemporaryFile(u".eml");
    WriteEml(message, desktop, *file);
    file->Close();
  } catch (...) {
    return {Kind::Failed, u"The message for the new Outlook could not be written to " +
                              (file ? file->Path() : std::u16string(u"the temporary folder")) + u": " +
                              platform::GeneralErrorText(platform::CurrentFailure())};
  }
  try {
    desktop.StartAndWait(*newOutlook, file->Path(), kReadingTime);
  } catch (...) {
    return {Kind::Failed, u"The new Outlook, " + *newOutlook + u", could not be started: " +
                              platform::GeneralErrorText(platform::CurrentFailure())};
  }
  file.reset();
  return {Kind::Served};
}

}  // namespace routes

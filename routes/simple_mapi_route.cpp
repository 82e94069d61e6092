// The default mail client through Simple MAPI, the way Explorer's "Send to >
// Mail recipient" hands a message to whatever mail program the user has.
#include <cstdint>

#include "platform/failure.h"
#include "routes/recipients.h"
#include "routes/route.h"

namespace routes {
namespace {

using Kind = RouteOutcome::Kind;
using platform::MapiRecipient;

// MAPISendMail's codes that tell the message is with the client: it opened
// it, or its user closed it unsent, as is theirs to do.
constexpr std::uint32_t kSuccess = 0;
constexpr std::uint32_t kUserAbort = 1;
// The codes that tell this client cannot take the message this way at all.
constexpr std::uint32_t kNotServedCodes[] = {2 /* failure */, 3 /* logon failure */, 26 /* not supported */};

// What the other codes MAPISendMail is documented to give mean, as the box
// tells the user.
struct MapiError {
  std::uint32_t code;
  std::u16string_view meaning;
};
constexpr MapiError kMapiErrors[] = {
    {5, u"there is not enough memory"},
    {9, u"there are too many attachments"},
    {10, u"there are too many recipients"},
    {11, u"an attachment was not found"},
    {12, u"an attachment could not be opened"},
    {14, u"a recipient is not in the address book"},
    {15, u"a recipient is neither To, Cc nor Bcc"},
    {18, u"the text is too large"},
    {21, u"a recipient matches more than one entry of the address book"},
    {25, u"a recipient is not valid or resolves to no address"},
    {27, u"it takes no Unicode text"},
};

std::u16string MeaningOf(std::uint32_t code) {
  for (const MapiError& error : kMapiErrors) {
    if (error.code == code) return std::u16string(error.meaning);
  }
  return u"it gave an error Simple MAPI does not name";
}

void AddRecipients(platform::MapiMessage& message, MapiRecipient::Kind kind, const std::u16string& value) {
  for (Recipient& recipient : SplitRecipients(value)) {
    if (recipient.address.empty()) {
      message.recipients.push_back({kind, std::move(recipient.name), u""});
      continue;
    }
    // A bare address is its own name, which some clients need to show anything.
    std::u16string name = recipient.name.empty() ? recipient.address : std::move(recipient.name);
    message.recipients.push_back({kind, std::move(name), u"SMTP:" + recipient.address});
  }
}

// Lines end in CR LF in a Simple MAPI note: each CR of the body becomes CR LF.
std::u16string NoteText(const std::u16string& body) {
  std::u16string text;
  text.reserve(body.size() + body.size() / 16);
  for (const char16_t c : body) {
    text += c;
    if (c == u'\r') text += u'\n';
  }
  return text;
}

}  // namespace

RouteOutcome SendThroughSimpleMapi(platform::RouteDesktop& desktop, const mailfile::MailFields& fields) {
  const std::optional<platform::DefaultMailClient> client = desktop.FindDefaultMailClient();
  // A client whose DLL this program cannot load would have Windows say there is no mail client.
  if (!client || client->dll != platform::DefaultMailClient::Dll::Loads) return {Kind::NotThere};
  const std::u16string named = client->name + u", the default mail client,";
  if (std::optional<std::u16string> refused = RefusedNul(fields, named)) return {Kind::Failed, std::move(*refused)};
  platform::MapiMessage message{.subject = fields.subject, .noteText = NoteText(fields.body)};
  AddRecipients(message, MapiRecipient::Kind::To, fields.address);
  AddRecipients(message, MapiRecipient::Kind::Cc, fields.copyTo);
  AddRecipients(message, MapiRecipient::Kind::Bcc, fields.blindCopyTo);
  for (FoundFile& file : FoundAttachments(desktop, fields)) {
    message.files.push_back({std::move(file.path), std::move(file.name)});
  }
  const std::optional<std::uint32_t> code = desktop.SendMail(message);
  if (!code) return {Kind::NotThere};
  if (*code == kSuccess || *code == kUserAbort) return {Kind::Served};
  for (const std::uint32_t notServed : kNotServedCodes) {
    if (*code == notServed) return {Kind::NotThere};
  }
  return {Kind::Failed, named + u" did not take the message: " + MeaningOf(*code) + u" (Simple MAPI error " +
                            platform::DecimalDigits(*code) + u")."};
}

}  // namespace routes

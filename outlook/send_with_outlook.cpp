#include "outlook/send_with_outlook.h"

#include "platform/attachment_path.h"
#include "platform/failure_report.h"

namespace outlook {

using platform::ClientDesktop;
using platform::ObjectRef;
using platform::Value;

namespace {

constexpr std::int16_t kMailItem = 0;

}  // namespace

platform::HandOff SendWithOutlook(ClientDesktop& desktop, const mailfile::MailFields& fields) {
  ObjectRef application;
  ObjectRef mailItem;
  platform::HandOff outcome = platform::HandOff::Completed;
  try {
    application = desktop.CreateAutomationObject(u"Outlook.Application");
    mailItem = desktop.CallMethodForObject(*application, u"CreateItem", {Value::Int16(kMailItem)});
    desktop.SetProperty(*mailItem, u"To", Value::String(fields.address));
    if (!fields.copyTo.empty()) desktop.SetProperty(*mailItem, u"CC", Value::String(fields.copyTo));
    if (!fields.blindCopyTo.empty()) desktop.SetProperty(*mailItem, u"BCC", Value::String(fields.blindCopyTo));
    desktop.SetProperty(*mailItem, u"Subject", Value::String(fields.subject));
    desktop.SetProperty(*mailItem, u"Body", Value::String(fields.body));
    for (const std::u16string& attachment : fields.attachments) {
      if (attachment.empty() || desktop.FindFileName(attachment).empty()) continue;
      // Outlook opens the file itself: it gets the file that was found, whatever its current folder.
      const std::u16string clientPath = platform::AttachmentPathForClient(desktop, attachment);
      // A failing Add releases the collection while unwinding, before the handler runs.
      ObjectRef attachments = desktop.GetObjectProperty(*mailItem, u"Attachments");
      desktop.CallMethod(*attachments, u"Add", {Value::StringByRef(clientPath)});
      attachments.reset();
    }
    desktop.SetProperty(*mailItem, u"ReadReceiptRequested", Value::Boolean(false));
    desktop.CallMethod(*mailItem, u"Display", {});
  } catch (const platform::ClassNotRegistered& failure) {
    // No class at the first creation: Outlook is not there at all.
    outcome = application ? platform::ReportFailure(desktop, failure, kOutlookNotInstalled)
                          : platform::HandOff::ClientClassMissing;
  } catch (...) {
    outcome = platform::ReportFailure(desktop, platform::CurrentFailure(), kOutlookNotInstalled);
  }
  // Exit point: the application first, then the item.
  application.reset();
  mailItem.reset();
  return outcome;
}

}  // namespace outlook

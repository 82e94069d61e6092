#include "notes/send_with_notes.h"

#include "platform/attachment_path.h"
#include "platform/failure_report.h"

namespace notes {

using platform::AutomationObject;
using platform::ClientDesktop;
using platform::ObjectRef;
using platform::Value;

namespace {

constexpr std::int16_t kEmbedAttachment = 1454;

void EmbedWhenFound(ClientDesktop& desktop, AutomationObject& richTextItem, const std::u16string& path) {
  if (path.empty()) return;
  if (desktop.FindFileName(path).empty()) return;
  // Notes opens the file itself: it gets the file that was found, whatever its current folder.
  const std::u16string clientPath = platform::AttachmentPathForClient(desktop, path);
  const std::u16string fileName = desktop.FindFileName(path);
  desktop.CallMethod(richTextItem, u"EMBEDOBJECT",
                     {Value::Int16(kEmbedAttachment), Value::String(u""), Value::StringByRef(clientPath),
                      Value::String(fileName)});
}

}  // namespace

void ActivateNotesWindow(ClientDesktop& desktop) {
  ObjectRef session = desktop.CreateAutomationObject(u"Notes.NotesSession");
  desktop.PumpMessages();
  desktop.PumpMessages();
  const platform::WindowHandle window = desktop.FindWindowA("NOTES", nullptr);
  if (window != 0) {
    desktop.ShowWindow(window, platform::ShowCommand::Maximized);
    desktop.SetForegroundWindow(window);
  }
  session.reset();
}

platform::HandOff SendWithNotes(ClientDesktop& desktop, const mailfile::MailFields& fields) {
  const platform::NullableString copyTo = fields.copyTo.empty() ? platform::NullableString()
                                                                : platform::NullableString(fields.copyTo);
  ObjectRef session;
  ObjectRef database;
  ObjectRef document;
  ObjectRef richTextItem;
  ObjectRef workspace;
  platform::HandOff outcome = platform::HandOff::Completed;
  bool activated = false;
  try {
    ActivateNotesWindow(desktop);
    activated = true;
    // Spelt otherwise than in ActivateNotesWindow, and on purpose: COM matches
    // ProgIDs without regard to letter case, so both name the one class, and
    // each is passed exactly as the Notes hand-off has always spelt it.
    session = desktop.CreateAutomationObject(u"Notes.Notessession");
    database = desktop.CallMethodForObject(*session, u"GETDATABASE", {Value::String(u""), Value::String(u"")});
    desktop.CallMethod(*database, u"OPENMAIL", {});
    document = desktop.CallMethodForObject(*database, u"CreateDocument", {});
    richTextItem = desktop.CallMethodForObject(*document, u"CREATERICHTEXTITEM", {Value::String(u"Body")});
    desktop.SetProperty(*document, u"Subject", Value::String(fields.subject));
    desktop.SetProperty(*document, u"SendTo", Value::String(fields.address));
    desktop.SetProperty(*document, u"CopyTo", Value::String(copyTo));
    desktop.SetProperty(*document, u"BlindCopyTo", Value::String(fields.blindCopyTo));
    desktop.SetProperty(*document, u"Body", Value::String(fields.body));
    for (const std::u16string& attachment : fields.attachments) EmbedWhenFound(desktop, *richTextItem, attachment);
    workspace = desktop.CreateAutomationObject(u"Notes.NotesUIWorkspace");
    // A failing GOTOFIELD releases the editor document while unwinding, before the handler runs.
    ObjectRef editorDocument =
        desktop.CallMethodForObject(*workspace, u"EDITDOCUMENT", {Value::Boolean(true), Value::ObjectByRef(*document)});
    desktop.CallMethod(*editorDocument, u"GOTOFIELD", {Value::String(u"Subject")});
    editorDocument.reset();
  } catch (const platform::ClassNotRegistered& failure) {
    // No class at the activation's creation, the first: Notes is not there at all.
    outcome = activated ? platform::ReportFailure(desktop, failure, kNotesNotInstalled)
                        : platform::HandOff::ClientClassMissing;
  } catch (...) {
    outcome = platform::ReportFailure(desktop, platform::CurrentFailure(), kNotesNotInstalled);
  }
  // Exit point: the session first, then workspace, document, rich-text item
  // and database. A fixed order, not that of creation backwards: the document
  // goes before the rich-text item made from it.
  session.reset();
  workspace.reset();
  document.reset();
  richTextItem.reset();
  database.reset();
  return outcome;
}

}  // namespace notes

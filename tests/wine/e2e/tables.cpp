/*
 * Builds each case's expected call table, and the runs that the attachment, copy and fault cases
 * share. Each run helper writes its files into the case folder and runs the program on a mail
 * file. It pairs the Result with the table that TableOf gives for the client. The table is built
 * from a Message that holds only the attachments the lookup finds. Mail files keep CR LF line
 * ends, while every expected body ends its lines with a lone CR.
 */
#include "tables.h"

#include "composers.h"
#include "platform/win32/wide_text.h"

namespace e2e {

using platform::win32::FromWide;
using platform::win32::ToWide;

Attachment FoundAttachment(const std::wstring& path, const std::wstring& name) {
  return {.path = FromWide(path), .name = FromWide(name)};
}

CallTable NotesTable(const Message& memo) { return {.steps = oracles::NotesRun(memo), .nullString = L"VT_BSTR \"\""}; }

CallTable OutlookTable(const Message& item) { return {.steps = oracles::OutlookRun(item)}; }

CallTable TableOf(Client client, const Message& message) {
  return client == Client::Notes ? NotesTable(message) : OutlookTable(message);
}

// Missing, Hidden and Folder give an empty name, so RunWithAttachment leaves them out of the
// expected message. Wildcard writes report.pdf and keeps the pattern rep*.p?f as the path, while
// the found name is report.pdf.
Attachment MakeAttachment(const CaseFiles& files, AttachmentKind kind) {
  switch (kind) {
    case AttachmentKind::Present:
      return FoundAttachment(files.Write(L"report.pdf", "%PDF-1.4 figures"), L"report.pdf");
    case AttachmentKind::Missing:
      return FoundAttachment(files.Path(L"no-such-report.pdf"), L"");
    case AttachmentKind::Hidden:
      return FoundAttachment(files.WriteHidden(L"hidden-report.pdf", "%PDF-1.4 hidden"), L"");
    case AttachmentKind::Folder:
      return FoundAttachment(files.MakeFolder(L"report-folder.pdf"), L"");
    case AttachmentKind::Wildcard:
      files.Write(L"report.pdf", "%PDF-1.4 figures");
      return FoundAttachment(files.Path(L"rep*.p?f"), L"report.pdf");
  }
  // Reached only by a value outside the enum, and it gives an empty attachment, which counts as
  // nothing found.
  return {};
}

TableRun RunWithAttachment(Client client, const std::wstring& caseName, AttachmentKind kind) {
  const CaseFiles files(caseName);
  const Attachment attachment = MakeAttachment(files, kind);
  Message message = SimpleMessage();
  // The mail file always carries the attachment line, but the expected message lists the
  // attachment only when the lookup finds a file.
  if (!attachment.name.empty()) message.attachments = {attachment};
  return {Run(files, client, SimpleMail(ToWide(attachment.path))), TableOf(client, message)};
}

TableRun RunWithCopiesAndAttachments(Client client, const std::wstring& caseName) {
  const CaseFiles files(caseName);
  const std::wstring report = files.Write(L"report.pdf", "%PDF-1.4 figures");
  const std::wstring missing = files.Path(L"no-such-invoice.pdf");
  files.Write(L"terms.txt", "Terms of delivery");
  const std::string mail =
      "[ADDRESS]\r\nSales Team\r\n[CC]\r\nSales Office <office@example.com>; archive@example.com\r\n[BCC]\r\n"
      "Controlling\r\n[SUBJECT]\r\nOrder 4711\r\n[BODY]\r\nConfirmed.\r\n[ATTACHMENT]\r\n" +
      Narrow(report) + "\r\n" + Narrow(missing) + "\r\nterms.txt\r\n";
  // The relative line is looked up in the program's current folder, and the client gets its full path.
  const Message message{.subject = u"Order 4711",
                        .address = u"Sales Team",
                        .body = u"Confirmed.\r",
                        .attachments = {FoundAttachment(report, L"report.pdf"), FoundAttachment(missing, L""),
                                        FoundAttachment(files.Path(L"terms.txt"), L"terms.txt")},
                        .copyTo = u"Sales Office <office@example.com>; archive@example.com",
                        .blindCopyTo = u"Controlling"};
  // Running with the case folder as the current folder is what lets the bare terms.txt line be
  // found. Its expected path is files.Path(L"terms.txt").
  return {Run(files, {.standin = {.client = client}, .mail = mail, .currentFolder = files.Folder()}),
          TableOf(client, message)};
}

// The caller owns the case folder, so RunFault can keep it for checks after the run. The
// attachment is always report.pdf with the report's text.
TableRun RunWithFault(Client client, const CaseFiles& files, const standins::Fault& fault) {
  const std::wstring attachment = files.Write(L"report.pdf", "%PDF-1.4 figures");
  return {Run(files, {.standin = {.client = client, .faults = {fault}}, .mail = SimpleMail(attachment)}),
          TableOf(client, SimpleMessage(FoundAttachment(attachment, L"report.pdf")))};
}

Result RunFault(Client client, const std::wstring& caseName, const FaultCase& test, const std::wstring& notInstalled) {
  const CaseFiles files(caseName);
  // The exit code depends only on the message text. For example, the Notes "not installed" text
  // gives 3 and any other text gives 4.
  auto [result, table] = RunWithFault(client, files, test.fault);
  SCOPED_TRACE(JournalText(result));
  ExpectFailedAt(result, table, test.fault, client, test.message, test.message == notInstalled ? 3 : 4);
  return result;
}

// The blank body line in the file becomes "\r\r" in SimpleMessage's body, since the client sees
// each CR LF as one CR.
std::string SimpleMail(const std::wstring& attachmentPath) {
  return "[ADDRESS]\r\nSales Team\r\n[SUBJECT]\r\nQuarterly figures\r\n[BODY]\r\nDear all,\r\n\r\n"
         "the figures are attached.\r\n[ATTACHMENT]\r\n" +
         Narrow(attachmentPath) + "\r\n";
}

Message SimpleMessage(std::optional<Attachment> attachment) {
  Message message{.subject = u"Quarterly figures",
                  .address = u"Sales Team",
                  .body = u"Dear all,\r\rthe figures are attached.\r"};
  if (attachment) message.attachments = {std::move(*attachment)};
  return message;
}

}  // namespace e2e

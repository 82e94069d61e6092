// The two composers' expected runs for the cases' memos and mail items, and
// the mail files the cases share.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "expectations.h"
#include "text.h"

namespace e2e {

using oracles::Attachment;
using oracles::Message;

// An attachment the lookup finds, as the cases name it: the path the mail
// file gives and the name of the file found.
Attachment FoundAttachment(const std::wstring& path, const std::wstring& name);

// The attachment lines both programs' cases try.
enum class AttachmentKind { Present, Missing, Hidden, Folder, Wildcard };

struct AttachmentCase {
  const wchar_t* name;
  AttachmentKind kind;
};

inline constexpr AttachmentCase kAttachmentCases[] = {
    {L"present", AttachmentKind::Present}, {L"missing", AttachmentKind::Missing},   {L"hidden", AttachmentKind::Hidden},
    {L"folder", AttachmentKind::Folder},   {L"wildcard", AttachmentKind::Wildcard},
};

// The attachment line for kind, and what the lookup finds for it (no name: nothing).
Attachment MakeAttachment(const CaseFiles& files, AttachmentKind kind);

// A run, and the client's expected run where every step succeeds.
struct TableRun {
  Result result;
  CallTable table;
};
// A run of client's program on SimpleMail with the attachment line of kind.
TableRun RunWithAttachment(Client client, const std::wstring& caseName, AttachmentKind kind);
// A run of client's program on a mail file with copies, blind copies and
// three attachment lines: one found, one missing, one relative.
TableRun RunWithCopiesAndAttachments(Client client, const std::wstring& caseName);
// A run of client's program on SimpleMail with a report attached and the fault set.
TableRun RunWithFault(Client client, const CaseFiles& files, const standins::Fault& fault);

// A failure at one step, and the box it gives.
struct FaultCase {
  const wchar_t* name;
  standins::Fault fault;
  std::wstring message;
};

// Runs client's program on SimpleMail with a report attached, the case's
// fault set: the client's events up to the failure and the releases after
// it, one critical box with the case's message, exit code 3 for notInstalled
// and 4 for any other message.
Result RunFault(Client client, const std::wstring& caseName, const FaultCase& test, const std::wstring& notInstalled);

// From the first creation in the window activation to the last release.
// Notes' CopyTo goes over as a null BSTR: out of process Wine's marshalling
// turns it into an empty one on the way, which NotesTable expects; a case with
// the in-process stand-in, which tells the two apart, sets the table's
// nullString to kNullBstr. The composer's own Notes session is session#2: a
// stand-in without a main window ends when the activation releases its
// session, and a case without one sets the table's session to session#1.
CallTable NotesTable(const Message& memo);
CallTable OutlookTable(const Message& item);
CallTable TableOf(Client client, const Message& message);

// The worked example: sixteen lines with CR LF line ends.
inline const std::string kWorkedExample =
    "Order export\r\n[ADDRESS]\r\nSales Team\r\n\r\nPurchasing Team\r\n[SUBJECT]\r\nOrder confirmed\r\n"
    "[BODY]\r\nHello,\r\n\r\nthe order has been confirmed.\r\n[Body]\r\n[ATTACHMENT]\r\n"
    "C:\\Orders\\confirmation.pdf\r\n[BODY]\r\nRegards\r\n";
inline const Message kWorkedMessage{.subject = u"Order confirmed",
                                    .address = u"Purchasing Team",
                                    .body = u"Hello,\r\rthe order has been confirmed.\r[Body]\rRegards\r"};

// A mail file with every section and the given attachment line.
std::string SimpleMail(const std::wstring& attachmentPath);
// Its message, with the attachment if the lookup finds it.
Message SimpleMessage(std::optional<Attachment> attachment = std::nullopt);

// Text as the 8-bit mail file holds it (the cases use plain ASCII paths).
using wine_tests::Narrow;

}  // namespace e2e

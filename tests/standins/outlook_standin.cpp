// The Outlook stand-in: a COM local server under "Outlook.Application" with
// the members Zembrik uses; Display puts the message on screen.
#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dispatch_object.h"
#include "message_window.h"
#include "server.h"

namespace standins {
namespace {

// The only item type CreateItem accepts; any other number gets kOutlookInvalidArgument.
constexpr long kMailItem = 0;
// Invented failures of the stand-in, shaped as Outlook reports them.
constexpr SCODE kOutlookFileNotFound = static_cast<SCODE>(0x80070002);
constexpr SCODE kOutlookInvalidArgument = static_cast<SCODE>(0x80070057);
constexpr SCODE kOutlookReadOnly = static_cast<SCODE>(0x80020003);

// What a mail item holds; shared by the item and its attachments collections
// without COM references, so that each object's release is the client's own.
struct MailData {
  std::wstring to;
  std::wstring cc;
  std::wstring bcc;
  std::wstring subject;
  std::wstring body;
  bool readReceipt = true;  // Outlook's default for a new item in this stand-in
  std::vector<std::wstring> attachments;
};

// Reported for any set of a property that allows only a get.
Outcome ReadOnly() { return Outcome::Exception(0, kOutlookReadOnly, L"The property is read-only."); }

class Attachments final : public StandinObject {
 public:
  Attachments(Server& server, std::shared_ptr<MailData> mail)
      : StandinObject(server, L"attachments", {{L"Add", Access::Method}, {L"Count", Access::Property}}),
        mail_(std::move(mail)) {}

 protected:
  // Member 1 is Count, a get-only number; member 0 is Add.
  Outcome Call(std::size_t member, InvokeKind kind, std::span<const VARIANT* const> arguments) override {
    if (member == 1) {
      if (kind != InvokeKind::Get) return ReadOnly();
      return Outcome::Number(static_cast<long>(mail_->attachments.size()));
    }
    // Add takes one to four arguments and reads only the first, the source path.
    if (arguments.empty() || arguments.size() > 4) return BadCount();
    const std::optional<std::wstring> source = StringArgument(*arguments[0]);
    if (!source) return BadType();
    // Outlook copies the file at once: a path it cannot open, a relative one too, is an error here.
    if (!ClientCanOpen(*source)) {
      return Outcome::Exception(0, kOutlookFileNotFound,
                                L"Cannot find this file. Verify the path and file name are correct.");
    }
    // Only the last path part is kept: C:\temp\report.pdf is listed as report.pdf.
    const std::wstring name = std::filesystem::path(*source).filename().wstring();
    mail_->attachments.push_back(name);
    return Outcome::Object(new TextObject(GetServer(), L"attachment", L"FileName", name, ReadOnly));
  }

 private:
  std::shared_ptr<MailData> mail_;
};

// A snapshot for the window: an empty subject shows as Untitled in the title, names are joined
// with "; ", and the receipt flag shows as requested or off.
MessageContent MailContent(const MailData& mail) {
  std::wstring attachments;
  for (const std::wstring& name : mail.attachments) attachments += (attachments.empty() ? L"" : L"; ") + name;
  return {(mail.subject.empty() ? L"Untitled" : mail.subject) + L" - Message - Outlook stand-in",
          L"New message, not sent. (Microsoft Outlook stand-in for tests and the demo.)",
          {{L"To", L"To:", mail.to},
           {L"CC", L"Cc:", mail.cc},
           {L"BCC", L"Bcc:", mail.bcc},
           {L"Subject", L"Subject:", mail.subject},
           {L"Attachments", L"Attached:", attachments},
           {L"ReadReceiptRequested", L"Read receipt:", mail.readReceipt ? L"requested" : L"off"},
           {L"Body", L"Message:", mail.body, true}}};
}

class MailItem final : public StandinObject {
 public:
  // In the order of Member.
  explicit MailItem(Server& server)
      : StandinObject(server, L"mailitem",
                      {{L"To", Access::Property},
                       {L"CC", Access::Property},
                       {L"BCC", Access::Property},
                       {L"Subject", Access::Property},
                       {L"Body", Access::Property},
                       {L"ReadReceiptRequested", Access::Property},
                       {L"Attachments", Access::Property},
                       {L"Display", Access::Method}}),
        mail_(std::make_shared<MailData>()) {}

 protected:
  enum Member { kTo, kCc, kBcc, kSubject, kBody, kReadReceiptRequested, kAttachments, kDisplay };
  Outcome Call(std::size_t member, InvokeKind kind, std::span<const VARIANT* const> arguments) override {
    // Display allows one argument and ignores it. It opens an unowned window showing the item as
    // it is now, and returns only an observation.
    if (member == kDisplay) {
      if (arguments.size() > 1) return BadCount();
      if (OpenMessageWindow(GetServer(), MailContent(*mail_), nullptr) == nullptr) return Outcome::Failing(E_FAIL);
      Outcome outcome;
      outcome.observations.push_back(L"message-window opened");
      return outcome;
    }
    if (member == kAttachments) {
      if (kind != InvokeKind::Get) return ReadOnly();
      // Each get makes a new collection over the same MailData, so an Add through one is counted
      // by any other.
      return Outcome::Object(new Attachments(GetServer(), mail_));
    }
    if (member == kReadReceiptRequested) {
      if (kind == InvokeKind::Get) {
        Outcome outcome;
        outcome.value.Get().vt = VT_BOOL;
        outcome.value.Get().boolVal = mail_->readReceipt ? VARIANT_TRUE : VARIANT_FALSE;
        return outcome;
      }
      // A put reads the flag as a number; any nonzero value turns the receipt on.
      const std::optional<long> flag = NumberArgument(*arguments[0]);
      if (!flag) return BadType();
      mail_->readReceipt = *flag != 0;
      return Outcome::Nothing();
    }
    // kTo to kBody are 0 to 4, in the order of this array and of the member list; reordering any
    // of the three would send properties to the wrong field.
    std::wstring* const fields[] = {&mail_->to, &mail_->cc, &mail_->bcc, &mail_->subject, &mail_->body};
    std::wstring& field = *fields[member];
    if (kind == InvokeKind::Get) return Outcome::Text(field);
    const std::optional<std::wstring> text = StringArgument(*arguments[0]);
    if (!text) return BadType();
    field = *text;
    return Outcome::Nothing();
  }

 private:
  std::shared_ptr<MailData> mail_;
};

class Application final : public StandinObject {
 public:
  explicit Application(Server& server) : StandinObject(server, L"application", {{L"CreateItem", Access::Method}}) {}

 protected:
  // Takes one number; each call makes a new MailItem with empty fields and the read receipt on.
  Outcome Call(std::size_t, InvokeKind, std::span<const VARIANT* const> arguments) override {
    if (arguments.size() != 1) return BadCount();
    const std::optional<long> type = NumberArgument(*arguments[0]);
    if (!type) return BadType();
    if (*type != kMailItem) {
      return Outcome::Exception(0, kOutlookInvalidArgument,
                                L"Could not complete the operation. One or more parameter values are not valid.");
    }
    return Outcome::Object(new MailItem(GetServer()));
  }
};

StandinObject* CreateOutlookObject(Server& server, const StandinClass&) { return new Application(server); }

const ServerDefinition kOutlook{L"Outlook", OutlookClasses(), CreateOutlookObject, nullptr, nullptr};

}  // namespace

const ServerDefinition& StandinDefinition() { return kOutlook; }

}  // namespace standins

// The ways to a mail client other than the program's own, tried in turn
// where its class is not registered: the default mail client through Simple
// MAPI, the new Outlook, else the "not installed" box.
#include "routes/routes.h"

#include <gtest/gtest.h>

#include <functional>

#include "fake_desktop.h"

namespace {

using platform::DefaultMailClient;
using platform::HandOff;
using testing_support::FakeDesktop;
using Journal = std::vector<std::string>;

// To holds a named and a bare address, and Cc holds a name with no address, which MAPI gets with
// an empty address. The body mixes lone CR and LF: per kMapiCall, each CR becomes CRLF
// ("Hello,\r\r" gives "Hello,\r\n\r\n") while the lone LF stays. The fake finds only the first
// attachment.
const mailfile::MailFields kFields{.address = u"Sales Team <sales@x.com>; a@b.com",
                                   .copyTo = u"Office",
                                   .blindCopyTo = u"archive@x.com",
                                   .subject = u"Order 4711",
                                   .body = u"Hello,\r\rtotal\n12\r",
                                   .attachments = {u"C:\\in\\a.pdf", u"gone.pdf"}};
// A default client whose DLL the fake reports as Loads, so Simple MAPI is tried; the case at 118
// turns this to OtherBitness.
const DefaultMailClient kThunderbird{.name = u"Thunderbird", .dll = DefaultMailClient::Dll::Loads};

const std::string kClient = "default mail client -> \"Thunderbird\"";
const std::string kNoClient = "default mail client -> none";
// Each attachment is looked up before it is used. "gone.pdf" finds no name, and it is left out of
// the MAPI call. The routes that fall back to the new Outlook look the attachments up a second
// time.
const Journal kLookups = {"find \"C:\\in\\a.pdf\" -> \"a.pdf\"", "find \"gone.pdf\" -> \"\""};
// The line ends in "-> " so that each case can append the answer the fake gives: "0", "1", "26",
// "14" or "not loaded".
const std::string kMapiCall =
    "MAPISendMail subject \"Order 4711\", note \"Hello,\\r\\n\\r\\ntotal\\n12\\r\\n\", To \"Sales Team\" "
    "\"SMTP:sales@x.com\", To \"a@b.com\" \"SMTP:a@b.com\", Cc \"Office\" \"\", Bcc \"archive@x.com\" "
    "\"SMTP:archive@x.com\", file \"C:\\in\\a.pdf\" \"a.pdf\" -> ";
const std::string kNewOutlook = "new Outlook -> \"C:\\olk.exe\"";
// The attachment is read into the file as it is written.
const Journal kWritten = {"create temporary file -> \"C:\\Temp\\message.eml\"", "open \"C:\\in\\a.pdf\"", "close"};
// The draft is written and closed before olk.exe is started, with a 30000 ms wait. It is deleted
// afterwards, and the same delete also follows a failed write or start.
const Journal kOpenedInNewOutlook = {kWritten[0],
                                     kWritten[1],
                                     kWritten[2],
                                     "close \"C:\\Temp\\message.eml\"",
                                     "start \"C:\\olk.exe\" \"C:\\Temp\\message.eml\", wait 30000 ms",
                                     "delete \"C:\\Temp\\message.eml\""};
const std::string kNotInstalled = "message 16 \"Microsoft Outlook is not installed!\"";

// Joins journal pieces in the order given, so a case can be built from the shared fragments above.
Journal Joined(std::initializer_list<Journal> parts) {
  Journal all;
  for (const Journal& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// arrange changes the desktop that the test has set up before HandOffElsewhere runs. journal is
// the full, ordered list of calls that are expected.
struct RouteCase {
  const char* name;
  std::function<void(FakeDesktop&)> arrange;
  Journal journal;
  HandOff outcome;
};

// Answers 0 and 1 both count as Completed. Answer 26 and a DLL that does not load fall through to
// the new Outlook. Any other code fails with one box naming that code.
const RouteCase kRouteCases[] = {
    {"MapiServes", [](FakeDesktop&) {}, Joined({{kClient}, kLookups, {kMapiCall + "0"}}), HandOff::Completed},
    {"UserClosesTheMessageInTheClient", [](FakeDesktop& d) { d.mapiAnswer = 1; },
     Joined({{kClient}, kLookups, {kMapiCall + "1"}}), HandOff::Completed},
    {"MapiNotSupportedThenTheNewOutlook", [](FakeDesktop& d) { d.mapiAnswer = 26; },
     Joined({{kClient}, kLookups, {kMapiCall + "26", kNewOutlook}, kLookups, kOpenedInNewOutlook}), HandOff::Completed},
    {"MapiDoesNotLoadThenTheNewOutlook", [](FakeDesktop& d) { d.mapiAnswer.reset(); },
     Joined({{kClient}, kLookups, {kMapiCall + "not loaded", kNewOutlook}, kLookups, kOpenedInNewOutlook}),
     HandOff::Completed},
    {"ClientOfTheOtherBitnessIsPassedOver",
     [](FakeDesktop& d) {
       // A client whose DLL has the other bitness is never called through MAPI. With no new
       // Outlook either, only the not-installed box is left.
       d.defaultMailClient->dll = DefaultMailClient::Dll::OtherBitness;
       d.newOutlook.reset();
     },
     {kClient, "new Outlook -> none", kNotInstalled},
     HandOff::ClientNotInstalled},
    {"NoMailClientAtAll",
     [](FakeDesktop& d) {
       d.defaultMailClient.reset();
       d.newOutlook.reset();
     },
     {kNoClient, "new Outlook -> none", kNotInstalled},
     HandOff::ClientNotInstalled},
    {"MapiError", [](FakeDesktop& d) { d.mapiAnswer = 14; },
     Joined({{kClient},
             kLookups,
             {kMapiCall + "14",
              "message 16 \"Thunderbird, the default mail client, did not take the message: a "
              "recipient is not in the address book (Simple MAPI error 14).\""}}),
     HandOff::Failed},
    {"AttachmentLookupFails",
     [](FakeDesktop& d) {
       // A failed attachment lookup ends the hand-off before any MAPI call. The box gives the
       // failure as "Error: 70 Permission denied".
       d.FailWhen("find \"C:\\in", platform::MakeFailure(platform::RuntimeError::PermissionDenied));
     },
     {kClient, "find \"C:\\in\\a.pdf\" -> \"a.pdf\" FAILS", "message 16 \"Error: 70 Permission denied\""},
     HandOff::Failed},
    {"TemporaryFolderFull",
     [](FakeDesktop& d) {
       d.defaultMailClient.reset();
       // With no default client the draft is written for the new Outlook. The write fails, yet the
       // temporary file is still deleted, and the box gives its path and the failure's number and
       // text.
       d.FailWhen("write", platform::Failure(-2147024784, u"There is not enough space on the disk."));
     },
     Joined({{kNoClient, kNewOutlook},
             kLookups,
             kWritten,
             {"write FAILS", "delete \"C:\\Temp\\message.eml\"",
              "message 16 \"The message for the new Outlook could not be written to C:\\Temp\\message.eml: Error: "
              "-2147024784 There is not enough space on the disk.\""}}),
     HandOff::Failed},
    {"NewOutlookDoesNotStart",
     [](FakeDesktop& d) {
       d.defaultMailClient.reset();
       d.FailWhen("start", platform::Failure(-2147024891, u"Access is denied."));
     },
     Joined({{kNoClient, kNewOutlook},
             kLookups,
             kWritten,
             {"close \"C:\\Temp\\message.eml\"", "start \"C:\\olk.exe\" \"C:\\Temp\\message.eml\", wait 30000 ms FAILS",
              "delete \"C:\\Temp\\message.eml\"",
              "message 16 \"The new Outlook, C:\\olk.exe, could not be started: Error: -2147024891 Access is "
              "denied.\""}}),
     HandOff::Failed},
};

void PrintTo(const RouteCase& routeCase, std::ostream* out) { *out << routeCase.name; }

class RoutesTest : public testing::TestWithParam<RouteCase> {};

// Every case starts with one readable attachment, Thunderbird as the default client and the new
// Outlook at C:\olk.exe. Because the whole journal is compared, the order of every desktop call is
// fixed.
TEST_P(RoutesTest, TriesTheWaysInTurnAndShowsAtMostOneBox) {
  FakeDesktop desktop;
  desktop.AddMailFile(u"C:\\in\\a.pdf", {.bytes = "%PDF-1.4"});
  desktop.defaultMailClient = kThunderbird;
  desktop.newOutlook = u"C:\\olk.exe";
  GetParam().arrange(desktop);
  EXPECT_EQ(routes::HandOffElsewhere(desktop, kFields, u"Microsoft Outlook is not installed!"), GetParam().outcome);
  EXPECT_EQ(desktop.journal, GetParam().journal);
}

INSTANTIATE_TEST_SUITE_P(Cases, RoutesTest, testing::ValuesIn(kRouteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The file the new Outlook opens is an unsent draft.
TEST(Routes, TheNewOutlookGetsAnUnsentMessage) {
  // Without a default client the draft goes to the new Outlook; temporaryFileBytes keeps what was
  // written to the temporary file.
  FakeDesktop desktop;
  desktop.newOutlook = u"C:\\olk.exe";
  routes::HandOffElsewhere(desktop, kFields, u"");
  EXPECT_NE(desktop.temporaryFileBytes.find("X-Unsent: 1\r\n"), std::string::npos);
}

// A NUL would cut a value short in a C string: neither way is given one.
TEST(Routes, AValueWithANulIsRefusedWithABox) {
  // With Thunderbird set, the MAPI route is taken, and without it the new Outlook route. The box
  // names whichever client would have been given the value.
  const std::pair<bool, const char*> cases[] = {
      {true, "Thunderbird, the default mail client,"},
      {false, "the new Outlook"},
  };
  for (const auto& [mapi, client] : cases) {
    FakeDesktop desktop;
    if (mapi) desktop.defaultMailClient = kThunderbird;
    desktop.newOutlook = u"C:\\olk.exe";
    mailfile::MailFields fields = kFields;
    // The explicit length of 11 keeps the NUL, where the constructor taking only a pointer would
    // stop at it.
    fields.subject = std::u16string(u"Order\0 4711", 11);
    EXPECT_EQ(routes::HandOffElsewhere(desktop, fields, u""), HandOff::Failed);
    // Only the boxes are compared. The NUL is refused with a Failed outcome on both routes.
    EXPECT_EQ(desktop.Lines("message"),
              Journal{"message 16 \"The subject holds a NUL character, which " + std::string(client) +
                      " cannot be given without cutting it short: remove it from the mail file.\""});
  }
}

// What each code MAPISendMail is documented to give means in the box.
TEST(Routes, EveryMapiErrorIsNamedInTheBox) {
  // 99 stands for a code outside the listed ones, which gets the general wording.
  const std::pair<std::uint32_t, const char*> cases[] = {
      {5, "there is not enough memory"},
      {9, "there are too many attachments"},
      {10, "there are too many recipients"},
      {11, "an attachment was not found"},
      {12, "an attachment could not be opened"},
      {14, "a recipient is not in the address book"},
      {15, "a recipient is neither To, Cc nor Bcc"},
      {18, "the text is too large"},
      {21, "a recipient matches more than one entry of the address book"},
      {25, "a recipient is not valid or resolves to no address"},
      {27, "it takes no Unicode text"},
      {99, "it gave an error Simple MAPI does not name"},
  };
  for (const auto& [code, meaning] : cases) {
    FakeDesktop desktop;
    desktop.defaultMailClient = kThunderbird;
    desktop.mapiAnswer = code;
    // Empty fields need no attachment lookups, so the box depends only on the answer code.
    routes::HandOffElsewhere(desktop, {}, u"");
    EXPECT_EQ(desktop.Lines("message"),
              Journal{"message 16 \"Thunderbird, the default mail client, did not take the message: " +
                      std::string(meaning) + " (Simple MAPI error " + std::to_string(code) + ").\""});
  }
}

}  // namespace

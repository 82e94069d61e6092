// Both programs where their mail client's class is not registered: the
// default mail client through Simple MAPI (the MAPI stand-in), the new
// Outlook (olk.exe's stand-in, whose copy of the .eml file the test
// eml.from_new_outlook reads with Python's email package), or the "not
// installed" box; and where the class is there, neither stand-in is touched.
#include <windows.h>

#include "expectations.h"
#include "journal_text.h"
#include "registration.h"
#include "simple_mapi.h"
#include "tables.h"

namespace e2e {
namespace {

using standins::Fault;
using standins::QuoteText;

// A UTF-8 mail file with copies, umlauts, the euro sign and two attachments.
constexpr char kMail[] =
    "[ADDRESS]\r\nJ\xC3\xBCrgen M\xC3\xBCller <mueller@example.com>; sales@example.com\r\n"
    "[CC]\r\nB\xC3\xBCro <office@example.com>\r\n[BCC]\r\narchive@example.com\r\n"
    "[SUBJECT]\r\nGr\xC3\xBC\xC3\x9F"
    "e: 20 \xE2\x82\xAC Rabatt\r\n[BODY]\r\nHallo,\r\n\r\nPreis: 20 \xE2\x82\xAC\r\n"
    "[ATTACHMENT]\r\n";

enum class Route { Mapi, NewOutlook, None };

struct RouteCase {
  const wchar_t* name;
  bool classes;  // the program's own mail client is there
  bool defaultMailClient;
  bool newOutlook;
  // 0 injects no fault. Any other value becomes an HResult fault on MAPISendMail and marks the
  // journal's answer line "[injected]".
  unsigned long mapiAnswer;  // what the MAPI stand-in answers
  Route route;               // where the message ends up
  // 3 with no box text means the "not installed" box is expected.
  int exitCode;
  // Null means the row names no box text of its own.
  const wchar_t* box = nullptr;
};

// The answer 26 row still expects the full MAPI journal and then falls back to the new Outlook.
// Answer 1 ends with exit 0 and no box. Answer 14 gives exit 4 and its own box text.
constexpr RouteCase kRouteCases[] = {
    {L"mapi_served", false, true, true, 0, Route::Mapi, 0},
    {L"user_cancels_in_the_mail_client", false, true, true, 1, Route::Mapi, 0},
    {L"mapi_not_supported_then_new_outlook", false, true, true, 26, Route::NewOutlook, 0},
    {L"new_outlook_alone", false, false, true, 0, Route::NewOutlook, 0},
    {L"mapi_error", false, true, true, 14, Route::Mapi, 4,
     L"MAPI stand-in, the default mail client, did not take the message: a recipient is not in the address book "
     L"(Simple MAPI error 14)."},
    {L"neither", false, false, false, 0, Route::None, 3},
    {L"class_installed_touches_neither", true, true, true, 0, Route::None, 0},
};

std::vector<std::wstring> MapiLines(const std::wstring& report, const std::wstring& terms, unsigned long answer) {
  const auto recipient = [](const wchar_t* kind, const std::wstring& name, const std::wstring& address) {
    return L"mapi recipient " + std::wstring(kind) + L" name=" + QuoteText(name) + L" address=" + QuoteText(address) +
           L" entry-id-size=0";
  };
  const auto file = [](const std::wstring& path, const std::wstring& name) {
    return L"mapi file path=" + QuoteText(path) + L" name=" + QuoteText(name) +
           L" position=0xFFFFFFFF flags=0x00000000 type=null";
  };
  // The note text keeps CR LF line ends here, while the client tables expect lone CRs.
  return {L"mapi call MAPISendMailW",
          L"mapi flags 0x00000009",
          L"mapi ui-param 0",
          L"mapi session 0",
          L"mapi message reserved=0 flags=0x00000000 type=null date=null conversation=null",
          L"mapi subject " + QuoteText(L"Gr\u00FC\u00DFe: 20 \u20AC Rabatt"),
          L"mapi note-text " + QuoteText(L"Hallo,\r\n\r\nPreis: 20 \u20AC\r\n"),
          L"mapi originator none",
          recipient(L"MAPI_TO", L"J\u00FCrgen M\u00FCller", L"SMTP:mueller@example.com"),
          recipient(L"MAPI_TO", L"sales@example.com", L"SMTP:sales@example.com"),
          recipient(L"MAPI_CC", L"B\u00FCro", L"SMTP:office@example.com"),
          recipient(L"MAPI_BCC", L"archive@example.com", L"SMTP:archive@example.com"),
          file(report, L"report.pdf"),
          file(terms, L"Lieferbedingungen \u00FC.txt"),
          L"mapi answer " + std::to_wstring(answer) + (answer == 0 ? L"" : L" [injected]")};
}

void RouteTest(Client client, const RouteCase& test) {
  // The folder name matches the test name that RouteCases gives the row for this client.
  const CaseFiles files((client == Client::Notes ? L"routes.quorvel_" : L"routes.zembrik_") + std::wstring(test.name));
  const std::wstring report = files.Write(L"report.pdf", "%PDF-1.4 figures");
  const std::wstring terms = files.Write(L"Lieferbedingungen \u00FC.txt", "Lieferung frei Haus.");
  StandinSetup setup{.client = client, .defaultMailClient = test.defaultMailClient, .newOutlook = test.newOutlook};
  // Leaving classes at its default keeps the program's own classes registered.
  if (!test.classes) setup.classes = std::vector<std::wstring>{};
  if (test.mapiAnswer != 0) {
    setup.faults = {MakeFault(standins::kMapiSendMailFault, Fault::Kind::HResult, static_cast<long>(test.mapiAnswer))};
  }
  // The paths are encoded as UTF-8 after [ATTACHMENT], one per CR LF line, so that the umlaut in
  // the terms file name survives.
  const std::string mail = kMail + wine_tests::Encoded(report + L"\r\n" + terms + L"\r\n", CP_UTF8);
  const Result result = Run(files, {.standin = setup, .mail = mail});
  SCOPED_TRACE(JournalText(result));

  // MAPI lines are expected for the Mapi route and for answer 26, which tries MAPI before the new
  // Outlook.
  EXPECT_EQ(LinesStartingWith(result.journal, L"mapi "), test.route == Route::Mapi || test.mapiAnswer == 26
                                                             ? MapiLines(report, terms, test.mapiAnswer)
                                                             : std::vector<std::wstring>{});
  const std::vector<std::wstring> olk = LinesStartingWith(result.journal, L"olk ");
  if (test.route == Route::NewOutlook) {
    ASSERT_EQ(olk.size(), 4u) << L"olk.exe started once, took its file and ended";
    // The file is the program's, in the temporary folder, and still there when olk.exe ended.
    std::wstring commandLine = L"olk command-line " + QuoteText(L"\"" + OlkStandinPath() + L"\" \"");
    // Without this, QuoteText's closing quote would follow the opening quote and no real command
    // line would match.
    commandLine.pop_back();  // the quote that closes the journal's text
    EXPECT_TRUE(olk[1].starts_with(commandLine)) << olk[1];
    EXPECT_TRUE(olk[2].starts_with(L"olk copied ") && olk[2].ends_with(L".eml\""));
    EXPECT_EQ(olk[3], L"olk end file=present");
    EXPECT_FALSE(wine_tests::ReadBytes(files.Path(standins::kOlkCopyName)).empty());
  } else {
    EXPECT_EQ(olk, std::vector<std::wstring>{}) << L"olk.exe not started";
  }
  // With the class there, the program hands the message to its own client: both tables expect
  // CR-only bodies, and the return skips the box and exit checks.
  if (test.classes) {
    ExpectHandOff(result,
                  TableOf(client, {.subject = u"Gr\u00FC\u00DFe: 20 \u20AC Rabatt",
                                   .address = u"J\u00FCrgen M\u00FCller <mueller@example.com>; sales@example.com",
                                   .body = u"Hallo,\r\rPreis: 20 \u20AC\r",
                                   .attachments = {FoundAttachment(report, L"report.pdf"),
                                                   FoundAttachment(terms, L"Lieferbedingungen \u00FC.txt")},
                                   .copyTo = u"B\u00FCro <office@example.com>",
                                   .blindCopyTo = u"archive@example.com"}));
    return;
  }
  // A row's own box text comes first, and exit code 3 alone implies the client's "not installed"
  // box.
  if (test.box != nullptr) {
    ExpectCriticalBox(result, client, test.box);
  } else if (test.exitCode == 3) {
    ExpectCriticalBox(result, client,
                      client == Client::Notes ? L"Lotus Notes is not installed!"
                                              : L"Microsoft Outlook is not installed!");
  }
  ExpectCleanEnd(result, static_cast<DWORD>(test.exitCode));
}

// MailFileCheck --clients as an administrator runs it: Outlook's class is
// there, Notes' is not, the MAPI stand-in is the default mail client.
void CheckClients() {
  // The Notes session is set up with no classes and ended at once, before the Outlook session that
  // stays up for the run.
  const CaseFiles files(L"routes.check_clients");
  StandinSession(files, {.client = Client::Notes, .classes = std::vector<std::wstring>{}}).End();
  const StandinSession standin(files, {.client = Client::Outlook, .defaultMailClient = true, .newOutlook = true});
  ASSERT_TRUE(standin.Registered());
  wchar_t system[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  // Going through cmd.exe lets the shell's > redirect write the report to clients.txt. /s /c with
  // outer quotes keeps the inner quoted paths intact.
  const ProgramRun run = RunProgram(std::wstring(system) + L"\\cmd.exe",
                                    L"cmd /s /c \"\"" + BinPath(L"MailFileCheck.exe") + L"\" --clients >\"" +
                                        files.Path(L"clients.txt") + L"\"\"",
                                    std::chrono::seconds(60));
  EXPECT_EQ(run.exitCode, 0u);
  const std::vector<std::wstring> report = ReadLines(files.Path(L"clients.txt"));
  ASSERT_EQ(report.size(), 2u) << JournalText(report);
  // Each expected line keeps its trailing CR. The bitness comes from sizeof(void*)*8, for example
  // 64 on a 64-bit build.
  EXPECT_EQ(report[0], L"Quorvel: the default mail client \"MAPI stand-in\", through Simple MAPI and \"" +
                           MapiStandinPath() + L"\" (" + std::to_wstring(sizeof(void*) * 8) +
                           L"-bit), as there is no class Notes.NotesSession here.\r");
  EXPECT_TRUE(report[1].starts_with(L"Zembrik: Microsoft Outlook, through its class Outlook.Application {") &&
              report[1].find(L", served by \"" + BinPath(L"standins\\OutlookStandin.exe") + L"\".") !=
                  std::wstring::npos)
      << report[1];
}

// Gives one check_clients case plus two cases per row: 1 + 2 × 7 = 15 cases.
std::vector<TestCase> RouteCases() {
  std::vector<TestCase> cases{{L"routes.check_clients", CheckClients}};
  for (const RouteCase& test : kRouteCases) {
    // The lambda copies the row, so it does not depend on the loop variable.
    cases.push_back({L"routes.quorvel_" + std::wstring(test.name), [test] { RouteTest(Client::Notes, test); }});
    cases.push_back({L"routes.zembrik_" + std::wstring(test.name), [test] { RouteTest(Client::Outlook, test); }});
  }
  return cases;
}

// AddCases runs during static initialisation, and the bool exists only to make that call.
const bool registered = AddCases(RouteCases());

}  // namespace
}  // namespace e2e

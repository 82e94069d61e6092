// The stand-ins are test doubles: most of their faults make the end-to-end
// cases fail, and need no test of their own. What is tested here is the one
// kind that would make them pass wrongly: a stand-in that answers a member
// the real client's object lacks would let a program calling it hand off.
// And the stand-ins of the mail clients the programs fall back on, reached as
// a program reaches them: the default mail client through mapi32.dll, olk.exe
// as App Paths names it, and neither between cases. Their journal lines here
// are the ones the programs' cases expect.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "expectations.h"
#include "folders.h"
#include "harness.h"
#include "journal_text.h"
#include "platform/win32/owners.h"
#include "simple_mapi.h"
#include "platform/win32/owners.h"
#include "text.h"

namespace e2e {
namespace {

using platform::win32::ComPtr;

struct MembersCase {
  Client client;
  const wchar_t* progId;
  std::vector<const wchar_t*> lacking;  // members of other objects or clients, and none at all
};

TEST(Standins, refuse_members_their_objects_lack) {
  const MembersCase cases[] = {
      {Client::Notes, L"Notes.NotesSession", {L"Quit", L"EDITDOCUMENT", L"CreateItem"}},
      {Client::Outlook, L"Outlook.Application", {L"Quit", L"Display", L"GETDATABASE"}},
  };
  for (const MembersCase& test : cases) {
    SCOPED_TRACE(test.progId);
    const CaseFiles files(std::wstring(L"standins.members_") + (test.client == Client::Notes ? L"notes" : L"outlook"));
    StandinSetup setup;
    setup.client = test.client;
    StandinSession standin(files, setup);
    ASSERT_TRUE(standin.Registered());
    CLSID clsid{};
    ComPtr<IDispatch> object;
    ASSERT_TRUE(SUCCEEDED(CLSIDFromProgID(test.progId, &clsid)) &&
                SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                           reinterpret_cast<void**>(&object))));
    for (const wchar_t* member : test.lacking) {
      std::wstring name = member;
      LPOLESTR names[] = {name.data()};
      DISPID id = 0;
      EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME) << member;
    }
    object.Reset();
    EXPECT_EQ(standin.End(), std::vector<std::wstring>{});
  }
}

// One message, each text once as the wide export takes it and once as the
// ANSI export does: the message's own texts in the ANSI code page
// (Windows-1252 here) or in UTF-8, the recipients' and files' in the ANSI
// code page. The CC address and the first file's name are left out.
template <class Char>
struct MessageTexts {
  std::basic_string<Char> subject, noteText, to, toAddress, cc, bcc, bccAddress, pdf, overview, overviewName;
};

MessageTexts<wchar_t> WideTexts() {
  return {L"Gr\u00FC\u00DFe f\u00FCr 20 \u20AC",
          L"Hello,\r\rRegards\r",
          L"Purchasing Team",
          L"SMTP:purchasing@example.com",
          L"J\u00FCrgen Wei\u00DF",
          L"Archive",
          L"SMTP:archive@example.com",
          L"C:\\Orders\\confirmation.pdf",
          L"C:\\Orders\\\u00DCbersicht.txt",
          L"overview.txt"};
}

MessageTexts<char> AnsiTexts(UINT messageCodePage) {
  const MessageTexts<wchar_t> wide = WideTexts();
  const auto ansi = [](const std::wstring& text) { return wine_tests::Encoded(text, CP_ACP); };
  return {wine_tests::Encoded(wide.subject, messageCodePage),
          wine_tests::Encoded(wide.noteText, messageCodePage),
          ansi(wide.to),
          ansi(wide.toAddress),
          ansi(wide.cc),
          ansi(wide.bcc),
          ansi(wide.bccAddress),
          ansi(wide.pdf),
          ansi(wide.overview),
          ansi(wide.overviewName)};
}

// What the stand-in journals of that message, whichever export it came through.
const std::vector<std::wstring> kMessageLines = {
    LR"(mapi subject "Gr\u00FC\u00DFe f\u00FCr 20 \u20AC")",
    LR"(mapi note-text "Hello,\r\rRegards\r")",
    LR"(mapi originator none)",
    LR"(mapi recipient MAPI_TO name="Purchasing Team" address="SMTP:purchasing@example.com" entry-id-size=0)",
    LR"(mapi recipient MAPI_CC name="J\u00FCrgen Wei\u00DF" address=null entry-id-size=0)",
    LR"(mapi recipient MAPI_BCC name="Archive" address="SMTP:archive@example.com" entry-id-size=0)",
    LR"(mapi file path="C:\\Orders\\confirmation.pdf" name=null position=0xFFFFFFFF flags=0x00000000 type=null)",
    LR"(mapi file path="C:\\Orders\\\u00DCbersicht.txt" name="overview.txt" position=0x00000000 flags=0x00000000 type=null)",
};

// Sends the message through send, an export of mapi32.dll, as a program does.
template <class Message, class Recipient, class File, class Char>
ULONG SendMessage(ULONG(WINAPI* send)(LHANDLE, ULONG_PTR, Message*, FLAGS, ULONG), MessageTexts<Char> texts,
                  ULONG messageReserved, HWND window) {
  Recipient recipients[] = {{0, MAPI_TO, texts.to.data(), texts.toAddress.data(), 0, nullptr},
                            {0, MAPI_CC, texts.cc.data(), nullptr, 0, nullptr},
                            {0, MAPI_BCC, texts.bcc.data(), texts.bccAddress.data(), 0, nullptr}};
  File files[] = {{0, 0, 0xFFFFFFFF, texts.pdf.data(), nullptr, nullptr},
                  {0, 0, 0, texts.overview.data(), texts.overviewName.data(), nullptr}};
  Message message{messageReserved,
                  texts.subject.data(),
                  texts.noteText.data(),
                  nullptr,
                  nullptr,
                  nullptr,
                  0,
                  nullptr,
                  3,
                  recipients,
                  2,
                  files};
  return send(0, reinterpret_cast<ULONG_PTR>(window), &message, MAPI_LOGON_UI | MAPI_DIALOG, 0);
}

enum class MapiExport { Wide, Ansi, AnsiUtf8 };

struct MapiCase {
  const wchar_t* name;
  MapiExport called;
  bool withWindow;                 // ulUIParam: a window of this process, or 0
  ULONG faultAnswer;               // a "MAPISendMail" fault's number; 0: no fault
  std::vector<std::wstring> head;  // the lines before the message's
  std::wstring answer;
};

TEST(Standins, mapi_standin_journals_the_message_mapi32_passes_on) {
  const std::wstring wide = L"mapi call MAPISendMailW", ansi = L"mapi call MAPISendMail";
  const std::wstring noWindow = L"mapi ui-param 0", window = LR"(mapi ui-param window class="Static" process=caller)";
  const std::wstring plain = L"mapi message reserved=0 flags=0x00000000 type=null date=null conversation=null";
  const std::wstring utf8 = L"mapi message reserved=65001 flags=0x00000000 type=null date=null conversation=null";
  const MapiCase cases[] = {
      {L"wide",
       MapiExport::Wide,
       true,
       0,
       {wide, L"mapi flags 0x00000009", window, L"mapi session 0", plain},
       L"mapi answer 0"},
      {L"ansi",
       MapiExport::Ansi,
       false,
       0,
       {ansi, L"mapi flags 0x00000009", noWindow, L"mapi session 0", plain},
       L"mapi answer 0"},
      {L"ansi_utf8",
       MapiExport::AnsiUtf8,
       false,
       0,
       {ansi, L"mapi flags 0x00000009", noWindow, L"mapi session 0", utf8},
       L"mapi answer 0"},
      {L"user_abort_wide",
       MapiExport::Wide,
       false,
       MAPI_E_USER_ABORT,
       {wide, L"mapi flags 0x00000009", noWindow, L"mapi session 0", plain},
       L"mapi answer 1 [injected]"},
      {L"user_abort_ansi",
       MapiExport::Ansi,
       false,
       MAPI_E_USER_ABORT,
       {ansi, L"mapi flags 0x00000009", noWindow, L"mapi session 0", plain},
       L"mapi answer 1 [injected]"},
  };
  for (const MapiCase& test : cases) {
    SCOPED_TRACE(test.name);
    const CaseFiles files(std::wstring(L"standins.mapi_") + test.name);
    StandinSetup setup{.defaultMailClient = true};
    if (test.faultAnswer != 0) {
      setup.faults = {MakeFault(standins::kMapiSendMailFault, standins::Fault::Kind::HResult,
                                static_cast<long>(test.faultAnswer), std::nullopt, 0)};
    }
    StandinSession standin(files, setup);
    ASSERT_TRUE(standin.Registered());
    // mapi32.dll reads the default mail client when it is loaded, and again
    // only once it has been unloaded.
    const platform::win32::UniqueModule mapi32(LoadLibraryW(L"mapi32.dll"));
    ASSERT_TRUE(mapi32.Valid());
    const auto exported = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(mapi32.Get(), name)); };
    const platform::win32::UniqueWindow owner(
        test.withWindow
            ? CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr)
            : nullptr);

    ASSERT_EQ(owner.Valid(), test.withWindow) << GetLastError();

    const ULONG answer =
        test.called == MapiExport::Wide
            ? SendMessage<standins::MapiMessageW, standins::MapiRecipDescW, standins::MapiFileDescW>(
                  reinterpret_cast<standins::MapiSendMailW>(exported("MAPISendMailW")), WideTexts(), 0, owner.Get())
            : SendMessage<MapiMessage, MapiRecipDesc, MapiFileDesc>(
                  reinterpret_cast<LPMAPISENDMAIL>(exported("MAPISendMail")),
                  AnsiTexts(test.called == MapiExport::AnsiUtf8 ? CP_UTF8 : CP_ACP),
                  test.called == MapiExport::AnsiUtf8 ? CP_UTF8 : 0, owner.Get());

    EXPECT_EQ(answer, test.faultAnswer);
    std::vector<std::wstring> expected = test.head;
    expected.insert(expected.end(), kMessageLines.begin(), kMessageLines.end());
    expected.push_back(test.answer);
    EXPECT_EQ(LinesStartingWith(standin.Journal(), L"mapi "), expected);
  }
}

// olk.exe's stand-in, found as a program finds it, started with the full path
// of a file: it takes the file at once, stays as long as asked and tells
// whether the file was still there when it ended.
TEST(Standins, olk_standin_copies_the_file_it_is_started_with) {
  struct OlkCase {
    const wchar_t* name;
    unsigned long staysMilliseconds;
    bool deletedMeanwhile;  // the file is removed while olk.exe stays
    const wchar_t* end;
  };
  const OlkCase cases[] = {{L"stays_not", 0, false, L"olk end file=present"},
                           {L"stays_while_the_file_goes", 3000, true, L"olk end file=gone"}};
  const std::string eml = "X-Unsent: 1\r\nSubject: =?utf-8?Q?Gr=C3=BC=C3=9Fe?=\r\n\r\nHello\r\n";
  for (const OlkCase& test : cases) {
    SCOPED_TRACE(test.name);
    const CaseFiles files(std::wstring(L"standins.olk_") + test.name);
    StandinSession standin(files, {.newOutlook = true, .olkStaysMilliseconds = test.staysMilliseconds});
    ASSERT_TRUE(standin.Registered());
    const std::optional<std::wstring> olk = standins::NewOutlookPath();
    ASSERT_EQ(olk, OlkStandinPath());
    const std::wstring file = files.Write(L"message \u00FC.eml", eml);
    const std::wstring commandLine = L"\"" + *olk + L"\" \"" + file + L"\"";

    const wine_tests::StartedProgram started(*olk, commandLine);
    ASSERT_TRUE(started.Started()) << started.StartFailure();
    if (test.deletedMeanwhile) {
      EXPECT_FALSE(started.WaitForEnd(std::chrono::milliseconds(test.staysMilliseconds / 2)));
      for (int attempt = 0; attempt < 100 && LinesStartingWith(standin.Journal(), L"olk copied ").empty(); ++attempt) {
        Sleep(100);
      }
      EXPECT_TRUE(DeleteFileW(file.c_str()));
    }
    ASSERT_TRUE(started.WaitForEnd(std::chrono::seconds(30)));
    EXPECT_EQ(started.ExitCode(), 0u);
    EXPECT_EQ(wine_tests::ReadBytes(files.Path(standins::kOlkCopyName)), eml);
    const std::vector<std::wstring> expected = {L"olk start pid=" + std::to_wstring(started.Id()),
                                                L"olk command-line " + standins::QuoteText(commandLine),
                                                L"olk copied " + standins::QuoteText(file), test.end};
    EXPECT_EQ(standin.Journal(), expected);
  }
}

void ExpectNoFallbackClients() {
  using standins::RegistryView;
  EXPECT_EQ(standins::DefaultMailClient(HKEY_CURRENT_USER, standins::kOwnRegistryView), std::nullopt);
  for (const RegistryView view : standins::kRegistryViews) {
    SCOPED_TRACE(view == RegistryView::Bits32 ? "32-bit view" : "64-bit view");
    EXPECT_EQ(standins::DefaultMailClient(HKEY_LOCAL_MACHINE, view), std::nullopt);
  }
  EXPECT_EQ(standins::NewOutlookPath(), std::nullopt);
}

// Every case names the fallback clients it wants: none unless it asks, and
// none after a case that had them.
TEST(Standins, no_fallback_clients_unless_a_case_asks) {
  const CaseFiles files(L"standins.no_fallback_clients");
  {
    const StandinSession standin(files, {.defaultMailClient = true, .newOutlook = true});
    ASSERT_TRUE(standin.Registered());
    EXPECT_EQ(standins::DefaultMailClient(HKEY_LOCAL_MACHINE, standins::kOwnRegistryView),
              std::wstring(standins::kMapiStandinClient));
  }
  ExpectNoFallbackClients();
  const StandinSession standin(files, {});
  ExpectNoFallbackClients();
}

}  // namespace
}  // namespace e2e

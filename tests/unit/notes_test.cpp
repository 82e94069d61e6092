/*
 * Tests notes::SendWithNotes on a FakeDesktop that journals each call, against journals that
 * JournalOf renders from oracles::NotesRun steps. JournalOf is given the Notes window handle when
 * the fake has one. Send and Memo must describe the same memo (address, subject, body and
 * attachments), or the journals stop matching line for line. Further tests fail one failable step
 * at a time and compare with oracles::FailedAt, which cuts the steps at that point and adds the
 * expected box. Creation failures are split into two kinds: a class that cannot be created (Notes
 * not installed, box shown) and a class that is not registered at all (outcome left to the
 * caller).
 */
#include "notes/send_with_notes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "documented_errors.h"
#include "fake_desktop.h"
#include "composers.h"

namespace {

using oracles::Attachment;
using testing_support::FakeDesktop;
using testing_support::JournalOf;
using Journal = std::vector<std::string>;

// Set on the fake desktop and passed to JournalOf alike, so both sides of every comparison use the
// same window.
constexpr platform::WindowHandle kNotesWindow = 4242;
// The one attachment that exists. DesktopWithNotes maps its path to this name, so the lookup finds
// it.
const Attachment kReport{.path = u"C:\\in\\a.pdf", .name = u"a.pdf"};

// Defaults to the single existing attachment. The fields must match those Memo passes to NotesRun.
platform::HandOff Send(FakeDesktop& desktop, std::vector<std::u16string> attachments = {kReport.path}) {
  return notes::SendWithNotes(desktop, {.address = u"Purchasing Team",
                                        .subject = u"Order confirmed",
                                        .body = u"Hello,\r\r",
                                        .attachments = std::move(attachments)});
}

// notesWindow false gives the steps of a run where the fake reports no Notes window.
std::vector<oracles::Step> Memo(std::vector<Attachment> attachments = {kReport}, bool notesWindow = true) {
  return oracles::NotesRun({.subject = u"Order confirmed",
                            .address = u"Purchasing Team",
                            .body = u"Hello,\r\r",
                            .attachments = attachments,
                            .notesWindow = notesWindow});
}

// Any path not entered in fileNames is one the lookup does not find.
FakeDesktop DesktopWithNotes() {
  FakeDesktop desktop;
  desktop.notesWindow = kNotesWindow;
  desktop.fileNames[kReport.path] = kReport.name;
  return desktop;
}

TEST(SendWithNotes, MakesTheCallsOfTheTableInOrder) {
  FakeDesktop desktop = DesktopWithNotes();
  EXPECT_EQ(Send(desktop), platform::HandOff::Completed);
  EXPECT_EQ(desktop.journal, JournalOf(Memo(), kNotesWindow));
}

// Handle 0 means no window: the memo is still opened, and the journal is rendered without a
// window.
TEST(SendWithNotes, WithoutANotesWindowTheMemoIsStillOpened) {
  FakeDesktop desktop = DesktopWithNotes();
  desktop.notesWindow = 0;
  Send(desktop);
  EXPECT_EQ(desktop.journal, JournalOf(Memo({kReport}, false)));
}

// The empty path and "gone.pdf" have no fileNames entry. The other paths are all mapped, so only
// the case under test decides what the lookup finds.
TEST(SendWithNotes, AttachmentIsEmbeddedOnlyWhenItNamesANormalFile) {
  const std::pair<const char*, Attachment> cases[] = {
      {"empty: no lookup", {}},
      {"missing, folder, hidden or system: looked up, skipped quietly", {.path = u"C:\\in\\gone.pdf"}},
      {"wildcard: the path goes over unchanged with the first match's name",
       {.path = u"C:\\in\\*.pdf", .name = u"a.pdf"}},
      {"relative: Notes gets the full path, the name stays bare",
       {.path = u"in\\a.pdf", .name = u"a.pdf", .fullPath = u"C:\\Work\\in\\a.pdf"}},
      {"network path: as written, dots and all", {.path = u"\\\\srv\\in\\.\\A.PDF", .name = u"a.pdf"}},
      {"forward slashes: a full path, as written", {.path = u"C:/in/a.pdf", .name = u"a.pdf"}},
  };
  for (const auto& [name, attachment] : cases) {
    SCOPED_TRACE(name);
    FakeDesktop desktop = DesktopWithNotes();
    desktop.fileNames[u"C:\\in\\*.pdf"] = u"a.pdf";
    desktop.fileNames[u"in\\a.pdf"] = u"a.pdf";
    desktop.fileNames[u"\\\\srv\\in\\.\\A.PDF"] = u"a.pdf";
    desktop.fileNames[u"C:/in/a.pdf"] = u"a.pdf";
    Send(desktop, {attachment.path});
    EXPECT_EQ(desktop.journal, JournalOf(Memo({attachment}), kNotesWindow));
  }
}

// The missing file between the two found ones is looked up and skipped. The other two keep their
// file order.
TEST(SendWithNotes, EveryAttachmentIsTestedAndEmbeddedInFileOrder) {
  FakeDesktop desktop = DesktopWithNotes();
  desktop.fileNames[u"C:\\in\\b.txt"] = u"b.txt";
  Send(desktop, {u"C:\\in\\b.txt", u"C:\\in\\gone.pdf", kReport.path});
  EXPECT_EQ(desktop.journal,
            JournalOf(Memo({{.path = u"C:\\in\\b.txt", .name = u"b.txt"}, {.path = u"C:\\in\\gone.pdf"}, kReport}),
                      kNotesWindow));
}

// Fails each failable step of the memo in turn and expects one box, no further steps, and Failed.
TEST(SendWithNotes, FailureAtAnyStepShowsOneBoxSkipsTheRestAndReleasesEverything) {
  const std::vector<oracles::Step> memo = Memo();
  const Journal complete = JournalOf(memo, kNotesWindow);
  int stepsFailed = 0;
  for (std::size_t step = 0; step < memo.size(); ++step) {
    if (!oracles::CanFail(memo[step])) continue;
    SCOPED_TRACE(complete[step]);
    FakeDesktop desktop = DesktopWithNotes();
    // Both lookups of the attachment look alike; fail the one at this step.
    const auto occurrence =
        std::count(complete.begin(), complete.begin() + static_cast<std::ptrdiff_t>(step) + 1, complete[step]);
    desktop.FailWhen(complete[step], platform::Failure(-2147352567, u"Server said no"), static_cast<int>(occurrence));

    EXPECT_EQ(Send(desktop), platform::HandOff::Failed);
    EXPECT_EQ(desktop.journal,
              JournalOf(oracles::FailedAt(memo, step, u"Error: -2147352567 Server said no"), kNotesWindow));
    ++stepsFailed;
  }
  // 17 pins the number of failable steps, so a change to the step table or to CanFail shows up
  // here.
  EXPECT_EQ(stepsFailed, 17);
}

// Each of the three creations is failed in turn. Whichever fails, the outcome is
// ClientNotInstalled, with the Notes box and no further steps.
TEST(SendWithNotes, ClassThatCannotBeCreatedMeansNotesIsNotInstalled) {
  const std::vector<oracles::Step> memo = Memo();
  int classes = 0;
  for (std::size_t step = 0; step < memo.size(); ++step) {
    if (memo[step].kind != oracles::Step::Kind::Create) continue;
    const std::string creation = JournalOf(memo)[step];
    SCOPED_TRACE(creation);
    FakeDesktop desktop = DesktopWithNotes();
    // Past the first creation, a class not registered is Notes broken, not missing.
    desktop.FailWhen(creation, classes == 0 ? platform::MakeFailure(platform::RuntimeError::CannotCreateObject)
                                            : platform::ClassNotRegistered());
    EXPECT_EQ(Send(desktop), platform::HandOff::ClientNotInstalled);
    EXPECT_EQ(desktop.journal, JournalOf(oracles::FailedAt(memo, step, oracles::kNotesNotInstalled), kNotesWindow));
    ++classes;
  }
  EXPECT_EQ(classes, 3);
}

// A class that cannot be created is told at once; one not registered at all
// is left to the caller, which knows other ways to a mail client.
TEST(SendWithNotes, NotInstalledMakesNoOtherCall) {
  // Only CannotCreateObject shows the box itself. ClassNotRegistered returns ClientClassMissing
  // after the one failed call.
  const std::tuple<std::exception_ptr, platform::HandOff, Journal> cases[] = {
      {std::make_exception_ptr(platform::MakeFailure(platform::RuntimeError::CannotCreateObject)),
       platform::HandOff::ClientNotInstalled,
       {"create Notes.NotesSession FAILS", "message 16 \"Lotus Notes is not installed!\""}},
      {std::make_exception_ptr(platform::ClassNotRegistered()),
       platform::HandOff::ClientClassMissing,
       {"create Notes.NotesSession FAILS"}},
  };
  for (const auto& [failure, outcome, journal] : cases) {
    FakeDesktop desktop = DesktopWithNotes();
    desktop.FailWhen("create Notes.NotesSession", failure);
    EXPECT_EQ(Send(desktop), outcome);
    EXPECT_EQ(desktop.journal, journal);
  }
}

// A built-in error shows its documented text. An empty description still keeps the blank after the
// number, as in "Error: 1234 ", and a negative number keeps its sign.
TEST(SendWithNotes, GeneralMessageKeepsAnEmptyDescriptionAndTheSign) {
  const std::pair<platform::Failure, std::string> cases[] = {
      {platform::MakeFailure(platform::RuntimeError::MemberNotSupported),
       "message 16 " + testing_support::Quoted(oracles::ErrorBox(oracles::errors::MemberNotSupported))},
      {platform::Failure(1234, u""), "message 16 \"Error: 1234 \""},
      {platform::Failure(-2147221005, u"Invalid class string"),
       "message 16 \"Error: -2147221005 Invalid class string\""},
  };
  for (const auto& [failure, message] : cases) {
    FakeDesktop desktop = DesktopWithNotes();
    desktop.FailWhen("call GETDATABASE.OPENMAIL", failure);
    Send(desktop);
    EXPECT_EQ(desktop.Lines("message"), Journal{message});
  }
}

// A lookup that fails, rather than finds nothing, ends the hand-off as failed:
// one box, and no memo opened.
TEST(SendWithNotes, FailingAttachmentLookupIsReportedAndTheMemoIsNotOpened) {
  const std::vector<oracles::Step> memo = Memo();
  // The index of the first FindFile step, where FailedAt cuts the memo short.
  const auto lookup = std::ranges::find(memo, oracles::Step::Kind::FindFile, &oracles::Step::kind) - memo.begin();
  for (const auto& [name, failure, box] : testing_support::AttachmentLookupFailures()) {
    SCOPED_TRACE(name);
    FakeDesktop desktop = DesktopWithNotes();
    desktop.FailWhen("find " + testing_support::Quoted(kReport.path), failure);
    EXPECT_EQ(Send(desktop), platform::HandOff::Failed);
    EXPECT_EQ(desktop.journal, JournalOf(oracles::FailedAt(memo, static_cast<std::size_t>(lookup), box), kNotesWindow));
  }
}

// Without copy recipients CopyTo goes over as the null string and the blind
// copy as the empty one, as for every memo before the mail file could give them.
TEST(SendWithNotes, CopyRecipientsReplaceTheNullStringAndBlindCopiesTheEmptyOne) {
  // Empty copy fields and filled ones both go over as given. NotesRun renders each pair the way
  // the memo expects it.
  const std::pair<std::u16string, std::u16string> cases[] = {{u"", u""}, {u"sales@x; office@x", u"archive@x"}};
  for (const auto& [copyTo, blindCopyTo] : cases) {
    FakeDesktop desktop = DesktopWithNotes();
    notes::SendWithNotes(desktop, {.address = u"to@x", .copyTo = copyTo, .blindCopyTo = blindCopyTo, .subject = u"s"});
    EXPECT_EQ(desktop.journal,
              JournalOf(oracles::NotesRun(
                            {.subject = u"s", .address = u"to@x", .copyTo = copyTo, .blindCopyTo = blindCopyTo}),
                        kNotesWindow));
  }
}

}  // namespace

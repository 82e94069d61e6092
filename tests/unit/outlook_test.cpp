/*
 * Tests outlook::SendWithOutlook on a FakeDesktop whose journal must equal JournalOf of the steps
 * oracles::OutlookRun builds. Send and Item must describe the same item (recipients, copies,
 * subject, body, one attachment) for the journals to match. StepOf finds a step by the start of
 * its journal line, so tests can fail a named call and cut the expected steps there with FailedAt.
 * Each attachment is looked up first, and only those the lookup finds are added.
 */
#include "outlook/send_with_outlook.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fake_desktop.h"
#include "composers.h"

namespace {

using oracles::Attachment;
using testing_support::FakeDesktop;
using testing_support::JournalOf;
using Journal = std::vector<std::string>;

// The one attachment DesktopWithOutlook maps to a name, so its lookup finds it.
const Attachment kReport{.path = u"C:\\in\\a.pdf", .name = u"a.pdf"};

// Every field is filled, CC and BCC included. Item must list the same values.
platform::HandOff Send(FakeDesktop& desktop, const std::u16string& attachment = kReport.path) {
  return outlook::SendWithOutlook(desktop, {.address = u"Purchasing Team",
                                            .copyTo = u"sales@x",
                                            .blindCopyTo = u"archive@x",
                                            .subject = u"Order confirmed",
                                            .body = u"Hello,\r\r",
                                            .attachments = {attachment}});
}

std::vector<oracles::Step> Item(Attachment attachment = kReport) {
  return oracles::OutlookRun({.subject = u"Order confirmed",
                              .address = u"Purchasing Team",
                              .body = u"Hello,\r\r",
                              .attachments = {attachment},
                              .copyTo = u"sales@x",
                              .blindCopyTo = u"archive@x"});
}

// The index of the step whose journal line starts with prefix.
std::size_t StepOf(const std::vector<oracles::Step>& steps, const std::string& prefix) {
  const Journal lines = JournalOf(steps);
  return static_cast<std::size_t>(
      std::ranges::find_if(lines, [&](const std::string& line) { return line.starts_with(prefix); }) - lines.begin());
}

// The wildcard path is mapped too, so a wildcard finds the same file as kReport.
FakeDesktop DesktopWithOutlook() {
  FakeDesktop desktop;
  desktop.fileNames[kReport.path] = kReport.name;
  desktop.fileNames[u"C:\\in\\*.pdf"] = u"a.pdf";
  return desktop;
}

TEST(SendWithOutlook, MakesTheCallsOfTheTableInOrder) {
  FakeDesktop desktop = DesktopWithOutlook();
  EXPECT_EQ(Send(desktop), platform::HandOff::Completed);
  EXPECT_EQ(desktop.journal, JournalOf(Item()));
}

// The read receipt is switched off with or without an attachment.
TEST(SendWithOutlook, AttachmentIsAddedOnlyWhenItNamesANormalFile) {
  const std::pair<const char*, Attachment> cases[] = {
      {"empty: no lookup", {}},
      {"no normal file: skipped quietly", {.path = u"C:\\in\\gone.pdf"}},
      {"wildcard: the path goes over unchanged", {.path = u"C:\\in\\*.pdf", .name = u"a.pdf"}},
      {"relative: Outlook gets the full path",
       {.path = u"in\\a.pdf", .name = u"a.pdf", .fullPath = u"C:\\Work\\in\\a.pdf"}},
  };
  for (const auto& [name, attachment] : cases) {
    SCOPED_TRACE(name);
    FakeDesktop desktop = DesktopWithOutlook();
    desktop.fileNames[u"in\\a.pdf"] = u"a.pdf";
    Send(desktop, attachment.path);
    EXPECT_EQ(desktop.journal, JournalOf(Item(attachment)));
  }
}

// Each failable step is failed in turn. 12 pins how many of the item's steps can fail.
TEST(SendWithOutlook, FailureAtAnyStepShowsOneBoxSkipsTheRestAndReleasesInOrder) {
  const std::vector<oracles::Step> item = Item();
  const Journal complete = JournalOf(item);
  int stepsFailed = 0;
  for (std::size_t step = 0; step < item.size(); ++step) {
    if (!oracles::CanFail(item[step])) continue;
    SCOPED_TRACE(complete[step]);
    FakeDesktop desktop = DesktopWithOutlook();
    desktop.FailWhen(complete[step], platform::Failure(-2147467259, u"Unspecified error"));
    EXPECT_EQ(Send(desktop), platform::HandOff::Failed);
    EXPECT_EQ(desktop.journal, JournalOf(oracles::FailedAt(item, step, u"Error: -2147467259 Unspecified error")));
    ++stepsFailed;
  }
  EXPECT_EQ(stepsFailed, 12);
}

// A class that is not registered gives ClientClassMissing after one journal line, with no box.
TEST(SendWithOutlook, NoClassAtAllIsLeftToTheCaller) {
  FakeDesktop desktop = DesktopWithOutlook();
  desktop.FailWhen("create Outlook.Application", platform::ClassNotRegistered());
  EXPECT_EQ(Send(desktop), platform::HandOff::ClientClassMissing);
  EXPECT_EQ(desktop.journal, Journal{"create Outlook.Application FAILS"});
}

TEST(SendWithOutlook, NotInstalledIsToldByTheNumberAlone) {
  // CannotCreateObject means Outlook is not installed, whether it comes from creating the
  // application or from displaying the item.
  for (const char* step : {"create Outlook.Application", "call CreateItem.Display"}) {
    SCOPED_TRACE(step);
    FakeDesktop desktop = DesktopWithOutlook();
    desktop.FailWhen(step, platform::MakeFailure(platform::RuntimeError::CannotCreateObject));
    EXPECT_EQ(Send(desktop), platform::HandOff::ClientNotInstalled);
    EXPECT_EQ(desktop.journal,
              JournalOf(oracles::FailedAt(Item(), StepOf(Item(), step), oracles::kOutlookNotInstalled)));
  }
}

// Empty values are set all the same, but for CC and BCC, which a mail file
// without them leaves as Outlook has them.
TEST(SendWithOutlook, EmptyValuesAreStillSetAndEmptyDescriptionKeepsItsBlank) {
  // Empty fields with Display failing: the run stops there with "Error: 5 ", and the blank after
  // the number is kept.
  FakeDesktop desktop;
  desktop.FailWhen("call CreateItem.Display", platform::Failure(5, u""));
  outlook::SendWithOutlook(desktop, {});
  const std::vector<oracles::Step> item = oracles::OutlookRun({});
  EXPECT_EQ(desktop.journal, JournalOf(oracles::FailedAt(item, StepOf(item, "call CreateItem.Display"), u"Error: 5 ")));
}

// A lookup that fails, rather than finds nothing, ends the hand-off as failed:
// one box, and no item displayed.
TEST(SendWithOutlook, FailingAttachmentLookupIsReportedAndTheItemIsNotDisplayed) {
  // Each lookup failure cuts the item at the first "find" step with its own box, so nothing is
  // displayed.
  for (const auto& [name, failure, box] : testing_support::AttachmentLookupFailures()) {
    SCOPED_TRACE(name);
    FakeDesktop desktop = DesktopWithOutlook();
    desktop.FailWhen("find " + testing_support::Quoted(kReport.path), failure);
    EXPECT_EQ(Send(desktop), platform::HandOff::Failed);
    EXPECT_EQ(desktop.journal, JournalOf(oracles::FailedAt(Item(), StepOf(Item(), "find"), box)));
  }
}

TEST(SendWithOutlook, AThousandAttachmentLinesAddOnlyTheFilesThatExist) {
  FakeDesktop desktop = DesktopWithOutlook();
  mailfile::MailFields fields;
  std::vector<Attachment> attachments;
  for (int line = 0; line < 1000; ++line) {
    const std::u16string path = line == 500 ? kReport.path : platform::DecimalDigits(line) + u"-missing.pdf";
    fields.attachments.push_back(path);
    attachments.push_back(line == 500 ? kReport : Attachment{.path = path});
  }
  outlook::SendWithOutlook(desktop, fields);
  EXPECT_EQ(desktop.journal, JournalOf(oracles::OutlookRun({.attachments = attachments})));
}

TEST(SendWithOutlook, EveryAttachmentIsTestedAndAddedInFileOrder) {
  FakeDesktop desktop = DesktopWithOutlook();
  // The missing file is skipped. The report, then the wildcard, are added in file order, each by
  // the name the lookup gave.
  outlook::SendWithOutlook(desktop, {.attachments = {u"C:\\in\\gone.pdf", kReport.path, u"C:\\in\\*.pdf"}});
  EXPECT_EQ(desktop.journal,
            JournalOf(oracles::OutlookRun({.attachments = {{.path = u"C:\\in\\gone.pdf"},
                                                           kReport,
                                                           {.path = u"C:\\in\\*.pdf", .name = u"a.pdf"}}})));
}

}  // namespace

/*
 * Tests shell::Main and shell::Form1 against FakeDesktop, with a composer stub that logs "compose"
 * and the subject, then returns whatever composerAnswer holds. The Main cases pin which
 * command-line tails show the window and which are read as a mail file, and the exit code each
 * hand-off result gives. The Form1 cases drive a FakeView, checking load, Send, Close and
 * drag-and-drop together with the desktop calls each makes.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "fake_desktop.h"
#include "shell/form1.h"
#include "shell/main.h"

namespace {

using testing_support::FakeDesktop;
using Journal = std::vector<std::string>;

// How the composer says its hand-off ended.
platform::HandOff composerAnswer = platform::HandOff::Completed;

// The cast holds because every test here passes a FakeDesktop. composerAnswer is global, so each
// case sets it before calling Main.
platform::HandOff RecordingComposer(platform::ClientDesktop& desktop, const mailfile::MailFields& fields) {
  static_cast<FakeDesktop&>(desktop).journal.push_back("compose " + testing_support::Quoted(fields.subject));
  return composerAnswer;
}

// The last text is what the not-installed box shows when no other route serves.
const shell::Program kProgram{u"Quorvel", u"Send Email with Lotus Notes", RecordingComposer,
                              u"Lotus Notes is not installed!"};

// A mail file whose subject is "Hi", so a hand-off shows in the journal as compose "Hi".
FakeDesktop DesktopWithMailFile() {
  FakeDesktop desktop;
  desktop.AddMailFile(u"C:\\m.txt", {.bytes = "[SUBJECT]\r\nHi\r\n"});
  return desktop;
}

TEST(Main, ChoosesTheModeByWhetherTheTailIsEmptyAndEndsWithTheExitCode) {
  using platform::HandOff;
  const Journal handedOff = {"find \"C:\\m.txt\" -> \"m.txt\"", "open \"C:\\m.txt\"", "close", "compose \"Hi\""};
  struct TailCase {
    std::u16string tail;
    HandOff answer;
    bool windowShown;
    Journal journal;
    int exitCode;
  };
  // Exit codes: 0 for Completed and for the window, 3 for a client that is not installed, 4 for
  // Failed, and 2 for a tail that names no existing file. ClientClassMissing runs the other routes
  // after composing. A tail in quotes is unquoted only when it is a single quoted path; "\"\""
  // becomes empty and needs no lookup.
  const TailCase cases[] = {
      {u"", HandOff::Failed, true, {}, 0},
      {u"C:\\m.txt", HandOff::Completed, false, handedOff, 0},
      {u"C:\\m.txt", HandOff::ClientNotInstalled, false, handedOff, 3},
      // No class at all: the other ways are tried, here none serves.
      {u"C:\\m.txt",
       HandOff::ClientClassMissing,
       false,
       {handedOff[0], handedOff[1], handedOff[2], handedOff[3], "default mail client -> none", "new Outlook -> none",
        "message 16 \"Lotus Notes is not installed!\""},
       3},
      {u"C:\\m.txt", HandOff::Failed, false, handedOff, 4},
      {u"   ", HandOff::Completed, false, {"find \"   \" -> \"\""}, 2},
      // A path in double quotes, as Explorer hands a dropped file over, is the path between them.
      {u"\"C:\\m.txt\"", HandOff::Completed, false, handedOff, 0},
      {u"\"\"", HandOff::Completed, false, {}, 2},
      {u"\"", HandOff::Completed, false, {"find \"\"\" -> \"\""}, 2},
      {u"\"C:\\m.txt\" ", HandOff::Completed, false, {"find \"\"C:\\m.txt\" \" -> \"\""}, 2},
      {u"\"C:\\m.txt\" \"C:\\m.txt\"", HandOff::Completed, false, {"find \"\"C:\\m.txt\" \"C:\\m.txt\"\" -> \"\""}, 2},
      {u"C:\\m.txt C:\\m.txt", HandOff::Completed, false, {"find \"C:\\m.txt C:\\m.txt\" -> \"\""}, 2},
  };
  for (const TailCase& tailCase : cases) {
    SCOPED_TRACE(testing_support::Quoted(tailCase.tail) + " exit " + std::to_string(tailCase.exitCode));
    FakeDesktop desktop = DesktopWithMailFile();
    desktop.commandLineTail = tailCase.tail;
    composerAnswer = tailCase.answer;
    bool windowShown = false;
    // The lambda stands in for showing the window, and it records whether Main chose window mode.
    EXPECT_EQ(shell::Main(desktop, kProgram, [&] { windowShown = true; }), tailCase.exitCode);
    EXPECT_EQ(windowShown, tailCase.windowShown);
    EXPECT_EQ(desktop.journal, tailCase.journal);
  }
}

// A failure while reading the mail file leaves Main as a platform::Failure rather than as an exit
// code.
TEST(Main, FailureOfTheReaderLeavesMain) {
  FakeDesktop desktop = DesktopWithMailFile();
  desktop.commandLineTail = u"C:\\m.txt";
  desktop.FailWhen("open \"C:\\m.txt\"", platform::MakeFailure(platform::RuntimeError::BadFileName));
  EXPECT_THROW(shell::Main(desktop, kProgram, [] {}), platform::Failure);
}

// The path box is a plain string; beeps are counted and unloading is recorded, so each handler's
// effect on the window can be checked.
class FakeView final : public shell::Form1View {
 public:
  std::u16string txtEMailText() override { return text; }
  void SetTxtEMailText(const std::u16string& newText) override { text = newText; }
  void TypeTxtEMailText(const std::u16string& typed) override { text = typed; }
  void Beep() override { ++beeps; }
  void Unload() override { unloaded = true; }

  std::u16string text;
  int beeps = 0;
  bool unloaded = false;
};

// The program folder is joined to "\Test.txt" as it stands: "C:\" gives "C:\\Test.txt", with both
// backslashes. Loading makes no desktop call.
TEST(Form1, LoadFillsInTestTxtBesideTheProgramUnchanged) {
  for (const std::u16string folder : {u"C:\\Tools", u"C:\\"}) {
    FakeDesktop desktop;
    desktop.programFolder = folder;
    FakeView view;
    shell::Form1(desktop, kProgram, view).Form_Load();
    EXPECT_EQ(view.text, folder + u"\\Test.txt");
    EXPECT_TRUE(desktop.journal.empty());
  }
}

// An empty path and "\"\"" do nothing. An existing path is looked up twice, once by Send and once
// by the reader. A missing path gets a box that shows the text as typed, quotes included. The text
// and the window stay as they were.
TEST(Form1, SendChecksThePathThenHandsOffOrTellsItIsMissing) {
  const Journal handedOff = {"find \"C:\\m.txt\" -> \"m.txt\"", "find \"C:\\m.txt\" -> \"m.txt\"", "open \"C:\\m.txt\"",
                             "close", "compose \"Hi\""};
  const std::pair<std::u16string, Journal> cases[] = {
      {u"", {}},
      {u"C:\\m.txt", handedOff},
      {u"  ", {"find \"  \" -> \"\"", "message 0 \"File not found:   \""}},
      {u"C:\\gone.txt", {"find \"C:\\gone.txt\" -> \"\"", "message 0 \"File not found: C:\\gone.txt\""}},
      {u"\"\"", {}},
      {u"\"C:\\m.txt\"", handedOff},
      {u"\"C:\\gone.txt\"", {"find \"C:\\gone.txt\" -> \"\"", "message 0 \"File not found: \"C:\\gone.txt\"\""}},
  };
  for (const auto& [path, journal] : cases) {
    SCOPED_TRACE(testing_support::Quoted(path));
    FakeDesktop desktop = DesktopWithMailFile();
    FakeView view;
    view.text = path;
    shell::Form1(desktop, kProgram, view).cmdSend_Click();
    EXPECT_EQ(desktop.journal, journal);
    EXPECT_EQ(view.text, path);
    EXPECT_FALSE(view.unloaded);
  }
}

TEST(Form1, CloseUnloadsTheWindow) {
  FakeDesktop desktop;
  FakeView view;
  shell::Form1(desktop, kProgram, view).cmdExit_Click();
  EXPECT_TRUE(view.unloaded);
}

// A single file replaces the text silently, and more than one file takes the first and beeps. When
// the first item is a folder or no file, the text stays and a beep follows. Nothing is sent.
TEST(Form1, ADropTakesTheFirstFileAndBeepsAtWhatThePathBoxCannotTake) {
  const std::tuple<std::vector<shell::DroppedItem>, std::u16string, int> cases[] = {
      {{{u"D:\\m.txt", false}}, u"D:\\m.txt", 0},
      {{{u"D:\\a.txt", false}, {u"D:\\b.txt", false}}, u"D:\\a.txt", 1},
      {{{u"D:\\Mail", true}, {u"D:\\b.txt", false}}, u"C:\\Test.txt", 1},
      {{{u"", false}}, u"C:\\Test.txt", 1},  // an item that is no file
  };
  for (const auto& [dropped, text, beeps] : cases) {
    SCOPED_TRACE(testing_support::Quoted(dropped.front().path));
    FakeDesktop desktop;
    FakeView view;
    view.text = u"C:\\Test.txt";
    shell::Form1(desktop, kProgram, view).Form_DropFiles(dropped);
    EXPECT_EQ(view.text, text);
    EXPECT_EQ(view.beeps, beeps);
    EXPECT_TRUE(desktop.journal.empty()) << "nothing happens until Send";
  }
}

}  // namespace

// MailFileCheck: what it finds in each mail file, on which line, and that the
// values it shows are the ones the programs' reader hands off.
#include "check/mail_file_check.h"

#include <gtest/gtest.h>

#include "fake_desktop.h"
#include "rows.h"

namespace {

using platform::RuntimeError;
using testing_support::FakeDesktop;
using testing_support::RowNamed;
using testing_support::Utf8Of;
using namespace std::string_literals;

// One row of the parameterized check test. It holds the mail file's bytes, the findings expected
// in report order, the exit code, how the attachment lookup is arranged, and optionally the
// report's last line. Rows use aggregate order, so the trailing fields may be left off and keep
// their defaults.
struct CheckCase {
  const char* name;
  std::string bytes;
  // "LINE KIND: TEXT": each finding, its text abridged to a start.
  std::vector<std::string> findings;
  // In these rows it is 3 wherever a warning is expected and 0 where there are only notes or
  // nothing.
  int exitCode;
  // Arrange maps each path to itself in desktop.fileNames, so the lookup finds it under its own
  // name. A path not listed, such as C:\gone.pdf, is one the lookup does not find, and
  // FakeSystem::WhyNoFile then gives "no such file".
  std::vector<std::u16string> files{};  // attachment paths the lookup finds
  // When set, lookups matching find "C:\Locked" are made to fail with this error. That is how the
  // "Error: 70 Permission denied" row is produced.
  std::optional<RuntimeError> lookupFails{};
  // When false, FakeSystem::Attachments returns null, and the rows expect "not looked up" notes or
  // a warning for the lookup that cannot happen.
  bool looksUpFiles = true;
  // Checked against the end of the output followed by "\n", so it must be the full last line
  // without its line end.
  const char* countLine = nullptr;  // the report's last line, where it matters
};

const std::string kAboveAndAddress = "Order export\r\n[ADDRESS]\r\nPurchasing Team\r\n";
const std::string kSubject = "[SUBJECT]\r\nHi\r\n";
const std::string kAddressAndSubject = "[ADDRESS]\r\na@b\r\n" + kSubject;
const std::string kAttachmentLine6 = kAddressAndSubject + "[ATTACHMENT]\r\n";

// Repeats text count times. It builds the 20000 body lines of the flood row.
std::string Times(std::size_t count, const std::string& text) {
  std::string all;
  for (std::size_t at = 0; at < count; ++at) all += text;
  return all;
}

const CheckCase kCheckCases[] = {
    {"CleanFileWithFullPathFound",
     kAboveAndAddress + "[SUBJECT]\r\nOrder confirmed\r\n[BODY]\r\nHello,\r\n\r\n[ATTACHMENT]\r\nC:\\Orders\\a.pdf\r\n",
     {},
     0,
     {u"C:\\Orders\\a.pdf"}},
    {"Utf8WithMarkIsClean", "\xEF\xBB\xBF[ADDRESS]\r\nM\xC3\xBCller\r\n" + kSubject, {}, 0},
    {"LineFeedsOnly",
     "[ADDRESS]\na@b\nc@d\n[BODY]\nHello\n[SUBJECT]\nHi\n",
     {"1 note: lines end in LF alone: the programs end lines at LF",
      "2 warning: address line \"a@b\" is dropped: line 3"},
     3},
    {"LoneLineFeedInCrLfFileShiftsLaterLines",
     "[ADDRESS]\r\na@b\nc@d\r\n[SUBJECT]\r\n\r\n [BODY]\r\n",
     {"2 warning: lines 2 to 3 are one line to the programs",
      "6 warning: \" [BODY]\" is no marker (blanks or tabs around it): it and the lines after it up to the next "
      "marker belong to the subject section above"},
     3},
    {"Utf8WithoutMark",
     kAboveAndAddress + "[SUBJECT]\r\nOrder for M\xC3\xBCller \xE2\x82\xAC\r\n",
     {"1 note: no byte-order mark: read as UTF-8"},
     0},
    {"Utf16BigEndianMark",
     "\xFE\xFF\0[\0B\0O\0D\0Y\0]\0\r\0\n\0x"s,
     {"1 note: UTF-16 big-endian", "1 warning: no address: there is no [ADDRESS] section",
      "1 warning: no subject: there is no [SUBJECT] section"},
     3},
    {"Utf16WithoutMark",
     "[\0B\0O\0D\0Y\0]\0\r\0\n\0x\0\r\0\n\0"s,
     {"1 warning: 11 of the first 20 bytes are NUL: this looks like UTF-16 without a byte-order mark"},
     3},
    {"BytesCodePageLeavesUndefined",
     kAboveAndAddress + "[BODY]\r\nok \xE9\r\nbad \x81\x90\r\n" + kSubject,
     {"6 warning: byte 0x81 is not defined in code page 1252: it arrives as the invisible control character U+0081."},
     3},
    {"MarkerLookAlikes",
     "[Address]\r\nnote\r\n[ADDRESS]\r\na@b\r\n[SUBJECT]\t\r\nHi\r\n[BODY]\r\n [body] \r\n" + kSubject,
     {"1 warning: \"[Address]\" is no marker (letter case): it is ignored, like all text above the first marker.",
      "4 warning: address line \"a@b\" is dropped: line 5 replaces it",
      "5 warning: \"[SUBJECT]<TAB>\" is no marker (blanks or tabs around it)",
      "5 warning: address line \"[SUBJECT]<TAB>\" is dropped: line 6 replaces it",
      "8 warning: \" [body] \" is no marker (letter case, and blanks or tabs around it): it is a line of the body"},
     3},
    {"BlankLineReplacesSubject",
     kAboveAndAddress + "[SUBJECT]\r\nFirst\r\n\r\nSecond \r\n  \t\r\n",
     {"5 warning: subject line \"First\" is dropped: line 7 replaces it",
      "7 warning: subject line \"Second \" is dropped: line 8 replaces it",
      "8 warning: the subject is only blanks or tabs (\"  <TAB>\"), and the mail client gets it so."},
     3},
    {"TrailingBlanksKept",
     "[ADDRESS]\r\na@b \t\r\n[SUBJECT]\r\nHi \r\n",
     {"2 warning: the address ends in 2 blanks or tabs, kept as written: the mail client gets \"a@b <TAB>\".",
      "4 warning: the subject ends in 1 blank or tab, kept as written"},
     3},
    {"NoMarker", "Just a note\r\n", {"1 warning: no line is a marker"}, 3},
    {"EmptyFile", "", {"1 warning: no line is a marker"}, 3},
    {"NoAddressNoSubject",
     "[ADDRESS]\r\n\r\n[BODY]\r\nx\r\n",
     {"1 warning: no address: the [ADDRESS] section holds no non-empty line",
      "1 warning: no subject: there is no [SUBJECT] section, so the message opens with an empty subject"},
     3},
    {"MarkerTwiceIsANote",
     "[ADDRESS]\r\na@b\r\n[BODY]\r\nx\r\n[ADDRESS]\r\n[BODY]\r\ny\r\n" + kSubject,
     {"5 note: [ADDRESS] again (first on line 1): its lines still count; the address is the last non-empty line",
      "6 note: [BODY] again (first on line 3): its lines still count; the body is every body line in file order."},
     0},
    {"RelativeAttachmentFound",
     "[ADDRESS]\r\na@b\r\n[ATTACHMENT]\r\nreport.pdf\r\n" + kSubject,
     {"4 note: the attachment \"report.pdf\" is a relative path, resolved here against the current folder C:\\Work. "
      "The programs resolve it against their own current folder, a shortcut's or a scheduled task's \"Start in\""},
     0,
     {u"report.pdf"}},
    {"AttachmentMissing",
     "[ADDRESS]\r\na@b\r\n[ATTACHMENT]\r\nC:\\Orders\\late.pdf\r\n" + kSubject,
     {"4 warning: the attachment \"C:\\Orders\\late.pdf\" is left out: no such file. The message opens without it"},
     3},
    {"AttachmentLookupFails",
     "[ADDRESS]\r\na@b\r\n[ATTACHMENT]\r\nC:\\Locked\\a.pdf\r\n" + kSubject,
     {"4 warning: looking up the attachment \"C:\\Locked\\a.pdf\" fails: the programs stop the hand-off with the box "
      "\"Error: 70 Permission denied\" and exit code 4."},
     3,
     {},
     RuntimeError::PermissionDenied},
    {"AttachmentWildcardMatches",
     "[ADDRESS]\r\na@b\r\n[ATTACHMENT]\r\nC:\\Orders\\4711*.pdf\r\n" + kSubject,
     {"4 warning: the attachment \"C:\\Orders\\4711*.pdf\" holds * or ?: the lookup finds \"C:\\Orders\\4711*.pdf\", "
      "but the programs hand the pattern to the mail client as written"},
     3,
     {u"C:\\Orders\\4711*.pdf"}},
    {"AttachmentNotLookedUp",
     "[ADDRESS]\r\na@b\r\n[ATTACHMENT]\r\nC:\\a.pdf\r\n" + kSubject,
     {"4 note: the attachment is not looked up on this system"},
     0,
     {},
     {},
     false},
    {"AttachmentWithNulNotLookedUp",
     "[ADDRESS]\r\na@b\r\n[ATTACHMENT]\r\nC:\\a\0.pdf\r\n"s + kSubject,
     {"4 warning: looking up the attachment \"C:\\a<NUL>.pdf\" fails: the programs stop the hand-off with the box "
      "\"Error: 52 Bad file name or number\""},
     3,
     {},
     {},
     false},
    {"ReplacementCharacterInUtf8",
     "\xEF\xBB\xBF" + kAboveAndAddress + kSubject + "[BODY]\r\nHerr M\xFCller\r\n",
     {"7 warning: byte 0xFC is no UTF-8, which the byte-order mark announces: it arrives as the replacement character "
      "U+FFFD, and \"M\uFFFDller\" with it."},
     3},
    {"ControlCharacter",
     kAboveAndAddress + kSubject + "[BODY]\r\nTotal 12\x1A\r\n",
     {"7 warning: the body holds the control character <U+001A>, which the mail client gets as it is"},
     3},
    {"BodySpacedByCrCrLf",
     "[ADDRESS]\r\r\na@b\r\r\n[SUBJECT]\r\r\nHi\r\r\n[BODY]\r\r\nHello,\r\r\n\r\r\nthanks.\r\r\n",
     {"10 warning: the body opens with an empty line, and every line of it is followed by an empty one: the file's "
      "lines end in CR CR LF"},
     3},
    {"ByteOrderMarksOfJoinedFiles",
     "\xEF\xBB\xBF[ADDRESS]\r\na@b\r\n" + kSubject + "\xEF\xBB\xBF[BODY]\r\n[BODY]\r\n\xEF\xBB\xBFHello\r\n",
     {"4 warning: subject line \"Hi\" is dropped: line 5 replaces it",
      "5 warning: \"<U+FEFF>[BODY]\" is no marker (a byte-order mark before it, as where files were joined with "
      "copy /b): it and the lines after it up to the next marker belong to the subject section above",
      "7 warning: a byte-order mark in the middle of the file, as where files were joined with copy /b: it is no "
      "part of any marker and arrives as an invisible character, <U+FEFF> here."},
     3},
    {"ConsoleCodePage",
     kAboveAndAddress + kSubject +
         "[BODY]\r\nGr\x81\xE1"
         "e, sch\x94ne \x9A"
         "bung\r\nM\x81nchen\r\n",
     {"7 warning: the file looks written in code page 850, the console's (as cmd's echo and a batch file's > write): "
      "its bytes are letters there, but the programs read it in code page 1252, so \"Gr\u00FC\u00DFe\" arrives as "
      "\"Gr<U+0081>\u00E1e\"."},
     3},
    {"AnsiPunctuationIsNoConsoleCodePage",
     kAboveAndAddress + kSubject +
         "[BODY]\r\ndon\x92t, etc\x85 \x93"
         "caf\xE9\x94\r\n",
     {},
     0},
    {"FloodGivenOnceForTheRest",
     kAboveAndAddress + kSubject + "[BODY]\r\n" + Times(20000, "bad \x81\r\n"),
     {"7 warning: byte 0x81 is not defined", "8 warning: byte 0x81 is not defined",
      "9 warning: byte 0x81 is not defined",
      "10 warning: the same on 19997 more lines, from line 10 to line 20006: a byte that arrives as another "
      "character."},
     3,
     {},
     {},
     true,
     "MailFileCheck: 20000 warnings, 0 notes"},
    {"AttachmentInQuotes",
     kAttachmentLine6 + "\"C:\\My Files\\Angebot 2024.pdf\"\r\n",
     {"6 warning: the attachment \"\"C:\\My Files\\Angebot 2024.pdf\"\" is left out on every computer: it holds double "
      "quotes"},
     3},
    {"AttachmentWithVariable",
     kAttachmentLine6 + "%USERPROFILE%\\Documents\\Bericht.pdf\r\n",
     {"6 warning: the attachment \"%USERPROFILE%\\Documents\\Bericht.pdf\" is left out on every computer: it holds a "
      "%NAME%, which nothing expands"},
     3},
    {"AttachmentUrl",
     kAttachmentLine6 + "file:///C:/Export/x.pdf\r\n",
     {"6 warning: the attachment \"file:///C:/Export/x.pdf\" is left out on every computer: it is a URL"},
     3},
    {"AttachmentWithTrailingBlank",
     kAttachmentLine6 + "C:\\Orders\\a.pdf \r\n",
     {"6 warning: the attachment \"C:\\Orders\\a.pdf \" starts or ends with blanks or tabs"},
     3,
     {u"C:\\Orders\\a.pdf "}},
    {"ForwardSlashesMakeAFullPath", kAttachmentLine6 + "C:/Export/x.pdf\r\n", {}, 0, {u"C:/Export/x.pdf"}},
    {"Utf8ButForOneByte",
     "[ADDRESS]\r\nK\xF6ln\r\n[SUBJECT]\r\nOrder for M\xC3\xBCller\r\n",
     {"2 warning: byte 0xF6 is not UTF-8, but the file holds UTF-8 text elsewhere: the programs read the whole file "
      "in code page 1252, so \"M\u00FCller\" (line 4) arrives as \"M\u00C3\u00BCller\"."},
     3},
    {"CopiesAndEveryAttachment",
     kAddressAndSubject + "[CC]\r\nfirst@x\r\nsales@x\r\n[BCC]\r\narchive@x\r\n[ATTACHMENT]\r\n"
                          "C:\\a.pdf\r\nC:\\gone.pdf\r\nC:\\a.pdf\r\nreport.pdf\r\n",
     {"6 warning: Cc line \"first@x\" is dropped: line 7 replaces it, as only the last non-empty line of the section "
      "counts. Put all recipients on one line",
      "12 warning: the attachment \"C:\\gone.pdf\" is left out: no such file.",
      "13 note: the attachment \"C:\\a.pdf\" is written again (first on line 11): it is attached once.",
      "14 note: the attachment \"report.pdf\" is a relative path"},
     3,
     {u"C:\\a.pdf", u"report.pdf"}},
    {"LookAlikesOfCopyMarkers",
     kAddressAndSubject + "[BODY]\r\n[cc]\r\n[ BCC]\r\n",
     {"6 warning: \"[cc]\" is no marker (letter case): it is a line of the body",
      "7 warning: \"[ BCC]\" is no marker (blanks or tabs inside it): it is a line of the body"},
     3},
    {"BlankAttachmentLineIsAPathOfItsOwn",
     kAttachmentLine6 + "C:\\a.pdf\r\n  \r\n",
     {"7 warning: the attachment \"  \" is left out on every computer: it is only blanks or tabs"},
     3,
     {u"C:\\a.pdf"}},
    // A CR past the first 64 KiB: nothing found in the lines read on LF line ends counts.
    {"CarriageReturnPastTheFirstRead",
     "[ADDRESS]\na@b\nc@d\n" + std::string(70000, 'a') + "\r\n[SUBJECT]\r\nx\r\n",
     {"1 warning: lines 1 to 4 are one line to the programs", "1 warning: no address: there is no [ADDRESS] section"},
     3},
};

// gtest prints a parameter through this, so a failing row shows its name rather than its bytes.
void PrintTo(const CheckCase& checkCase, std::ostream* out) { *out << checkCase.name; }

// Sets up a FakeDesktop as the row says, always with the mail file at C:\mail.txt. The check and
// the programs' own reader are both arranged through it, so both see the same files and failures.
void Arrange(FakeDesktop& desktop, const CheckCase& checkCase) {
  desktop.AddMailFile(u"C:\\mail.txt", {.bytes = checkCase.bytes});
  for (const std::u16string& file : checkCase.files) desktop.fileNames[file] = file;
  if (checkCase.lookupFails) desktop.FailWhen("find \"C:\\Locked", platform::MakeFailure(*checkCase.lookupFails));
}

// A check::System over a FakeDesktop. The code page is fixed at 1252, the current folder is
// C:\Work, and every missing attachment gets the reason "no such file". Standard output and
// standard error collect into strings for the assertions.
class FakeSystem final : public check::System {
 public:
  // The desktop arranged as checkCase says, with attachments looked up or not.
  explicit FakeSystem(const CheckCase& checkCase, bool looksUpFiles = true) : looksUpFiles(looksUpFiles) {
    Arrange(desktop, checkCase);
  }
  FakeDesktop desktop;
  const bool looksUpFiles;
  std::u16string output;
  std::u16string error;

  platform::MailFileAccess& Files() override { return desktop; }
  // Only 1252 can be selected, which is why "--codepage 9999" ends with "no code page" and exit
  // code 4.
  bool SelectCodePage(unsigned codePage) override { return codePage == 1252; }
  unsigned CodePage() override { return 1252; }
  // Returning null tells the check that attachments cannot be looked up here.
  platform::AttachmentLookup* Attachments() override { return looksUpFiles ? &desktop : nullptr; }
  // Code page 850, for the bytes the rows use.
  bool AppendDecodedIn(unsigned codePage, std::u16string& text, std::string_view bytes) override {
    if (codePage != 850) return false;
    const std::map<char, char16_t> letters = {{'\x81', u'\u00FC'}, {'\x85', u'\u00E0'}, {'\x92', u'\u00C6'},
                                              {'\x93', u'\u00F4'}, {'\x94', u'\u00F6'}, {'\x9A', u'\u00DC'},
                                              {'\xE1', u'\u00DF'}, {'\xE9', u'\u00DA'}};
    // A char that compares non-negative passes through as itself. Any other is looked up in the
    // table, and a byte missing from it becomes '?'.
    for (const char byte : bytes) text += byte >= 0 ? char16_t(byte) : letters.contains(byte) ? letters.at(byte) : u'?';
    return true;
  }
  std::u16string WhyNoFile(std::u16string_view) override { return u"no such file"; }
  // A relative attachment such as report.pdf is therefore reported as attached as
  // "C:\Work\report.pdf".
  std::u16string CurrentFolder() override { return u"C:\\Work"; }
  void WriteOutput(std::u16string_view text) override { output += text; }
  void WriteError(std::u16string_view text) override { error += text; }
};

class CheckMailFileTest : public testing::TestWithParam<CheckCase> {};

// Runs the check on C:\mail.txt and turns each finding into "LINE warning: TEXT" or "LINE note:
// TEXT" in UTF-8. Each row entry then only has to be a prefix of the matching finding.
TEST_P(CheckMailFileTest, FindsWhatTheRowSaysAndShowsWhatTheReaderHandsOff) {
  const CheckCase& checkCase = GetParam();
  FakeSystem system(checkCase, checkCase.looksUpFiles);
  const check::Outcome outcome = check::CheckMailFile(system, u"C:\\mail.txt");

  std::vector<std::string> found;
  for (const check::Finding& finding : outcome.findings) {
    found.push_back(std::to_string(finding.line) +
                    (finding.severity == check::Severity::Warning ? " warning: " : " note: ") + Utf8Of(finding.text));
  }
  // Asserting the count first keeps the indexed loop below in range, and prints every finding when
  // the count differs.
  ASSERT_EQ(found.size(), checkCase.findings.size()) << testing::PrintToString(found);
  for (std::size_t at = 0; at < found.size(); ++at) {
    EXPECT_TRUE(found[at].starts_with(checkCase.findings[at])) << found[at];
  }
  EXPECT_EQ(outcome.exitCode, checkCase.exitCode);
  // The output holds the "MailFileCheck: " count line even when there are no findings.
  EXPECT_NE(outcome.output.find(u"MailFileCheck: "), std::u16string::npos) << Utf8Of(outcome.output);
  if (checkCase.countLine) {
    EXPECT_TRUE(Utf8Of(outcome.output).ends_with(checkCase.countLine + "\n"s));
  }

  // Where nothing is looked up, the native build finds the same.
  if (system.desktop.Lines("find \"C:\\mail.txt\"").size() == system.desktop.Lines("find ").size()) {
    FakeSystem native(checkCase, false);
    const check::Outcome nativeOutcome = check::CheckMailFile(native, u"C:\\mail.txt");
    ASSERT_EQ(nativeOutcome.findings.size(), outcome.findings.size());
    for (std::size_t at = 0; at < outcome.findings.size(); ++at) {
      EXPECT_EQ(nativeOutcome.findings[at].text, outcome.findings[at].text);
    }
  }

  // A second desktop arranged the same way feeds the programs' reader. Its callback keeps the
  // fields and reports the hand-off as completed, so the values the check shows can be compared
  // with what would really be handed off.
  FakeDesktop programs;
  Arrange(programs, checkCase);
  std::optional<mailfile::MailFields> handedOff;
  mailfile::ReadMailFile(programs, u"C:\\mail.txt", [&](const mailfile::MailFields& fields) {
    handedOff = fields;
    return platform::HandOff::Completed;
  });
  // Stops before either optional is dereferenced if the reader handed off nothing or the check
  // produced no fields.
  ASSERT_TRUE(handedOff && outcome.fields);
  EXPECT_EQ(outcome.fields->address, handedOff->address);
  EXPECT_EQ(outcome.fields->copyTo, handedOff->copyTo);
  EXPECT_EQ(outcome.fields->blindCopyTo, handedOff->blindCopyTo);
  EXPECT_EQ(outcome.fields->subject, handedOff->subject);
  EXPECT_EQ(outcome.fields->body, handedOff->body);
  EXPECT_EQ(outcome.fields->attachments, handedOff->attachments);
}

// Each case is named after its row, so row names must be unique and made of letters, digits and
// underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Cases, CheckMailFileTest, testing::ValuesIn(kCheckCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The full report for one file shows the fields, then each finding prefixed by the path as given
// and its line, then the count line. C:\a.pdf is written twice but listed once. C:\gone.pdf is not
// among the row's files, so it is left out. report.pdf is resolved against C:\Work.
TEST(CheckMailFile, ShowsTheValuesAndTheFindingsNamedByThePathAsGiven) {
  FakeSystem system(RowNamed(kCheckCases, "CopiesAndEveryAttachment"));
  check::RunCheck(std::vector<std::u16string>{u"C:\\mail.txt"}, system);
  EXPECT_EQ(
      Utf8Of(system.output),
      "Mail file   C:\\mail.txt\nRead as     ANSI, code page 1252\nAddress     \"a@b\"\nCc          \"sales@x\"\n"
      "Bcc         \"archive@x\"\nSubject     \"Hi\"\nBody        (none)\n"
      "Attachment  \"C:\\a.pdf\"\n            attached as \"C:\\a.pdf\"\n"
      "Attachment  \"C:\\gone.pdf\"\n            left out: no such file\n"
      "Attachment  \"report.pdf\"\n            attached as \"C:\\Work\\report.pdf\"\n\n"
      "C:\\mail.txt:6: warning: Cc line \"first@x\" is dropped: line 7 replaces it, as only the last non-empty "
      "line of the section counts. Put all recipients on one line, in the form the mail client accepts (for "
      "Outlook, separated by semicolons).\n"
      "C:\\mail.txt:12: warning: the attachment \"C:\\gone.pdf\" is left out: no such file. The message opens "
      "without it, and the programs say nothing (exit code 0).\n"
      "C:\\mail.txt:13: note: the attachment \"C:\\a.pdf\" is written again (first on line 11): it is attached "
      "once.\n"
      "C:\\mail.txt:14: note: the attachment \"report.pdf\" is a relative path, resolved here against the current "
      "folder C:\\Work. The programs resolve it against their own current folder, a shortcut's or a scheduled "
      "task's \"Start in\": write the full path to be independent of it.\nMailFileCheck: 2 warnings, 2 notes\n");
}

// Each command line runs on a fresh system. C:\mail.txt is the clean row, C:\locked.txt exists but
// fails to open with PermissionDenied, and C:\missing.txt does not exist. The rows expect 0 for
// success, 1 for an unreadable file, 2 for a missing one and 4 for a bad command line.
TEST(CheckMailFile, CommandLinesGiveTheirExitCodes) {
  struct CommandCase {
    std::vector<std::u16string> arguments;
    int exitCode;
    const char* output;        // the start of what goes to standard output, or of standard error when no output
    const char* closing = "";  // the end of standard output
  };
  const CommandCase cases[] = {
      {{u"--help"}, 0, "Usage: MailFileCheck [--codepage N] MAILFILE"},
      {{u"--codepage", u"1252", u"C:\\mail.txt"}, 0, "Mail file   C:\\mail.txt"},
      {{u"C:\\missing.txt"},
       2,
       "MailFileCheck: \"C:\\missing.txt\" names no mail file, and the programs would end "
       "at once with exit code 2: no such file."},
      {{u"C:\\locked.txt"},
       1,
       "MailFileCheck: \"C:\\locked.txt\" cannot be read: the programs show \"Error: 70 "
       "Permission denied\" and end with exit code 1."},
      {{}, 4, "MailFileCheck: which mail file?"},
      {{u"--codepage", u"9999", u"C:\\mail.txt"}, 4, "MailFileCheck: no code page \"9999\" here"},
      {{u"--codepage"}, 4, "MailFileCheck: --codepage wants a number"},
      {{u"--verbose", u"C:\\mail.txt"}, 4, "MailFileCheck: unknown option \"--verbose\""},
      {{u"--clients"}, 4, "MailFileCheck: --clients looks at Windows' registry, which this build has not"},
      {{u"C:\\mail.txt", u"C:\\locked.txt", u"C:\\missing.txt"},
       2,
       "Mail file   C:\\mail.txt",
       "\nMailFileCheck: 3 files, 0 warnings, 0 notes; 1 could not be read; 1 named no mail file\n"},
  };
  for (const CommandCase& command : cases) {
    // Labels a failure with the first argument, or with nothing for the empty command line.
    SCOPED_TRACE(Utf8Of(command.arguments.empty() ? u"" : command.arguments[0]));
    FakeSystem system(RowNamed(kCheckCases, "CleanFileWithFullPathFound"));
    system.desktop.AddMailFile(u"C:\\locked.txt", {.bytes = ""});
    system.desktop.FailWhen("open \"C:\\locked.txt\"", platform::MakeFailure(RuntimeError::PermissionDenied));
    EXPECT_EQ(check::RunCheck(command.arguments, system), command.exitCode);
    // Checks the start of standard output, or of standard error when nothing went to standard
    // output, as the row's output field says.
    EXPECT_TRUE(Utf8Of(system.output.empty() ? system.error : system.output).starts_with(command.output))
        << Utf8Of(system.output) << Utf8Of(system.error);
    EXPECT_TRUE(Utf8Of(system.output).ends_with(command.closing)) << Utf8Of(system.output);
  }
}

// Where each program's hand-off would go: its class, else the default mail
// client, else the new Outlook, else nothing, each with why.
TEST(CheckMailFile, ClientsTellWhereEachProgramsHandOffGoes) {
  using Dll = platform::DefaultMailClient::Dll;
  // A Notes automation class with its server path, which the report names as the route Quorvel
  // takes.
  const check::AutomationClassHere notes{u"{29131539-2EED-1069-BF5D-00DD011186B7}", u"C:\\Notes\\notes.exe"};
  const platform::DefaultMailClient thunderbird{u"Mozilla Thunderbird",
                                                u"C:\\Program Files\\Mozilla Thunderbird\\mozMapi64.dll", Dll::Loads};
  // Row 1: Notes is here, so Quorvel goes through it, while Zembrik has no Outlook class and falls
  // to the default client. Row 2: the client's DLL has the other bitness and the build is 32-bit,
  // so both programs fall to the new Outlook. Row 3: nothing is found, so both report exit code 3.
  const std::pair<check::MailClientsHere, std::string> cases[] = {
      {{.notes = notes, .defaultMailClient = thunderbird},
       "Quorvel: Lotus Notes, through its class Notes.NotesSession {29131539-2EED-1069-BF5D-00DD011186B7}, served by "
       "C:\\Notes\\notes.exe.\n"
       "Zembrik: the default mail client \"Mozilla Thunderbird\", through Simple MAPI and \"C:\\Program Files\\Mozilla "
       "Thunderbird\\mozMapi64.dll\" "
       "(64-bit), as there is no class Outlook.Application here.\n"},
      {{.defaultMailClient = platform::DefaultMailClient{u"Mozilla Thunderbird",
                                                         u"C:\\Program Files\\Mozilla Thunderbird\\mozMapi64.dll",
                                                         Dll::OtherBitness},
        .newOutlook = u"C:\\Users\\anna\\AppData\\Local\\Microsoft\\WindowsApps\\olk.exe",
        .bits = 32},
       "Quorvel: the new Outlook, \"C:\\Users\\anna\\AppData\\Local\\Microsoft\\WindowsApps\\olk.exe\", given the "
       "message as an .eml file, as there is no class "
       "Notes.NotesSession here, and the default mail client \"Mozilla Thunderbird\" cannot serve: its Simple MAPI DLL "
       "\"C:\\Program Files\\Mozilla Thunderbird\\mozMapi64.dll\" is not 32-bit as this build is: take the 64-bit "
       "build.\n"
       "Zembrik: the new Outlook, \"C:\\Users\\anna\\AppData\\Local\\Microsoft\\WindowsApps\\olk.exe\", given the "
       "message as an .eml file, as there is no class "
       "Outlook.Application here, and the default mail client \"Mozilla Thunderbird\" cannot serve: its Simple MAPI "
       "DLL "
       "\"C:\\Program Files\\Mozilla Thunderbird\\mozMapi64.dll\" is not 32-bit as this build is: take the 64-bit "
       "build.\n"},
      {{},
       "Quorvel: nothing, as there is no class Notes.NotesSession here, and Windows names no default mail client, and "
       "the new Outlook is not registered: the programs show \"Lotus Notes is not installed!\" (exit code 3).\n"
       "Zembrik: nothing, as there is no class Outlook.Application here, and Windows names no default mail client, and "
       "the new Outlook is not registered: the programs show \"Microsoft Outlook is not installed!\" (exit code 3).\n"},
  };
  // ClientsReport is compared byte for byte, with both programs' lines in one text.
  for (const auto& [clients, report] : cases) EXPECT_EQ(Utf8Of(check::ClientsReport(clients)), report);
}

}  // namespace

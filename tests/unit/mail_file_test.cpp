/*
 * Checks mailfile::ReadMailFile against a FakeDesktop that serves a mail file's bytes in chunks
 * and journals each call. Each row of kReadCases pairs raw bytes with the six field values the
 * composer should receive. The parameterized suite runs every row at four chunk sizes, and the
 * size-hint test reruns the rows with wrong stated sizes. ReadAndCompose stores what the composer
 * got in the file-level handedOff, which it clears before each read, so a check only concerns the
 * read just made. The flow tests pin the journal order (find, open, close, then compose), what an
 * empty or unknown path does, and what failures leave behind.
 */
#include "mailfile/mail_file.h"

#include <gtest/gtest.h>

#include <tuple>

#include "fake_desktop.h"
#include "reference_reader.h"
#include "rows.h"

namespace {

using mailfile::MailFields;
using platform::MakeFailure;
using platform::RuntimeError;
using testing_support::FakeDesktop;
using namespace std::string_literals;

// What the composer received in the last read, or nothing when it was not called.
std::optional<MailFields> handedOff;

// Reads the mail file at path and hands it to a composer that journals "compose".
std::optional<platform::HandOff> ReadAndCompose(FakeDesktop& desktop, const std::u16string& path) {
  // Cleared first so a read that never reaches the composer leaves it empty; otherwise fields from
  // an earlier test would pass for this read's.
  handedOff.reset();
  // The composer journals "compose" so the flow tests can see it comes after "close". It returns
  // Failed, and FileIsClosedBeforeTheHandOffWhoseEndItGives expects ReadMailFile to return that
  // same value.
  return mailfile::ReadMailFile(desktop, path, [&](const MailFields& fields) {
    desktop.journal.push_back("compose");
    handedOff = fields;
    return platform::HandOff::Failed;
  });
}

using oracles::Utf16Le;

// Java's "UTF-16" writer and .NET's BigEndianUnicode: the same, big-endian.
std::string Utf16Be(std::u16string_view text) {
  // Starts from the little-endian bytes and swaps every byte pair, so 'A' written as 41 00 becomes
  // 00 41; the loop stops when fewer than two bytes remain.
  std::string bytes = Utf16Le(text);
  for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) std::swap(bytes[at], bytes[at + 1]);
  return bytes;
}

// U+00FC, the euro sign and two CJK characters in UTF-8, and as code page
// 1252 reads those bytes.
const std::string kUtf8 = "M\xC3\xBCller \xE2\x82\xAC \xE6\x97\xA5\xE6\x9C\xAC";
// The same text read as UTF-8: each multi-byte sequence is one character.
const std::u16string kUtf8Read = u"M\u00FCller \u20AC \u65E5\u672C";
// Each byte read on its own, so the two bytes C3 BC that make U+00FC in kUtf8 become U+00C3 U+00BC
// here.
const std::u16string kUtf8ReadAsAnsi = u"M\u00C3\u00BCller \u00E2\u201A\u00AC \u00E6\u2014\u00A5\u00E6\u0153\u00AC";

// One row: the file's bytes and the expected field values. Members left out of a designated
// initializer stay empty, so a row lists only the fields that are not empty.
struct ReadCase {
  const char* name = "";
  std::string bytes{};
  std::u16string address{};
  std::u16string subject{};
  std::u16string body{};
  std::vector<std::u16string> attachments{};
  std::u16string copyTo{};
  std::u16string blindCopyTo{};
};

// Every row is run at chunk sizes 1, 2, 3 and 64 KiB and at three stated sizes. Each name becomes
// part of a test name, so names must be unique and made only of letters, digits and underscores.
const ReadCase kReadCases[] = {
    // The README's example with a superseded address line and a lower-case
    // "[Body]" line, which is body text.
    {.name = "ExampleWithExtraLines",
     .bytes = "Order export\r\n[ADDRESS]\r\nSales Team\r\n\r\nPurchasing Team\r\n[SUBJECT]\r\nOrder confirmed\r\n"
              "[BODY]\r\nHello,\r\n\r\nthe order has been confirmed.\r\n[Body]\r\n[ATTACHMENT]\r\n"
              "C:\\Orders\\confirmation.pdf\r\n[BODY]\r\nRegards\r\n",
     .address = u"Purchasing Team",
     .subject = u"Order confirmed",
     .body = u"Hello,\r\rthe order has been confirmed.\r[Body]\rRegards\r",
     .attachments = {u"C:\\Orders\\confirmation.pdf"}},
    {.name = "ZeroBytes"},
    {.name = "MarkersOnly", .bytes = "[ADDRESS]\r\n[SUBJECT]\r\n[BODY]\r\n[ATTACHMENT]\r\n"},
    {.name = "TextAboveFirstMarkerIsDropped", .bytes = "a@b\r\nSubject\r\n[BODY]\r\nx", .body = u"x\r"},
    {.name = "LastNonEmptyLineWins", .bytes = "[ADDRESS]\r\nfirst\r\nsecond\r\n\r\n", .address = u"second"},
    {.name = "LineOfOneBlankReplaces", .bytes = "[SUBJECT]\r\nReal\r\n \r\n", .subject = u" "},
    {.name = "MarkerLookalikesAreContent",
     .bytes = "[body]\r\n[ADDRESS]\r\n [SUBJECT]\r\n[SUBJECT] \r\n[Body]\r\n[Cc]\r\n[ BCC]\r\n[OTHER]\r\n",
     .address = u"[OTHER]"},
    // A line of blanks or tabs has characters: under [ATTACHMENT] it is a path of its own.
    {.name = "TabsCountAsCharacters",
     .bytes = "[ATTACHMENT]\r\nC:\\a.txt\r\n\t\r\n",
     .attachments = {u"C:\\a.txt", u"\t"}},
    {.name = "CopyAndBlindCopyAreTheLastNonEmptyLinesOfTheirSections",
     .bytes = "[CC]\r\nfirst@example.com\r\nsales@example.com; Office <office@example.com>\r\n\r\n[BCC]\r\n"
              "archive@example.com\r\n[CC]\r\n\r\n[BODY]\r\n[CC] \r\n",
     .body = u"[CC] \r",
     .copyTo = u"sales@example.com; Office <office@example.com>",
     .blindCopyTo = u"archive@example.com"},
    {.name = "EveryAttachmentLineInFileOrderEachPathOnce",
     .bytes = "[ATTACHMENT]\r\nC:\\a.pdf\r\n\r\nb.txt\r\n[BODY]\r\nx\r\n[ATTACHMENT]\r\nC:\\a.pdf\r\nc:\\A.PDF\r\n",
     .body = u"x\r",
     .attachments = {u"C:\\a.pdf", u"b.txt", u"c:\\A.PDF"}},
    {.name = "EmptyBodyLinesKeepTheirCarriageReturn", .bytes = "[BODY]\r\nA\r\n\r\nB\r\n", .body = u"A\r\rB\r"},
    {.name = "BodySectionsJoinAcrossOtherSections",
     .bytes = "[BODY]\r\none\r\n[SUBJECT]\r\ns\r\n[BODY]\r\ntwo\r\n",
     .subject = u"s",
     .body = u"one\rtwo\r"},
    {.name = "EmptyLineAtEndOfBody", .bytes = "[BODY]\r\nA\r\n\r\n", .body = u"A\r\r"},
    // Without a CR in the file, LF ends lines; with one, CR or CR LF does.
    {.name = "LineFeedsEndLinesInAFileWithoutCarriageReturn",
     .bytes = "[ADDRESS]\na@b\n[BODY]\nx\n",
     .address = u"a@b",
     .body = u"x\r"},
    {.name = "LineFeedEndsLinesButTheLast",
     .bytes = "[SUBJECT]\nHi\n[BODY]\na\n\nb",
     .subject = u"Hi",
     .body = u"a\r\rb\r"},
    {.name = "OneCarriageReturnKeepsLineFeedsInTheirLines", .bytes = "[BODY]\r\na\nb\n", .body = u"a\nb\n\r"},
    {.name = "OneLineFeedGivesNoLine", .bytes = "\n"},
    {.name = "LoneLineFeedIsKeptInsideALine", .bytes = "[BODY]\r\na\nb\r\n", .body = u"a\nb\r"},
    {.name = "CarriageReturnAloneEndsLines",
     .bytes = "[ADDRESS]\ra@b\r[BODY]\rx\r\ry\r",
     .address = u"a@b",
     .body = u"x\r\ry\r"},
    {.name = "CarriageReturnBeforeCrLfGivesAnEmptyLine", .bytes = "[BODY]\r\nx\r\r\ny\r\n", .body = u"x\r\ry\r"},
    {.name = "LastLineWithoutLineEnd", .bytes = "[SUBJECT]\r\nHi", .subject = u"Hi"},
    // A mark chooses the encoding and is no part of the first line; three chunk
    // sizes below 4 split the mark, CR LF and every character across reads.
    {.name = "Utf8MarkIsNoPartOfTheFirstLine",
     .bytes = "\xEF\xBB\xBF[ADDRESS]\r\na@b\r\n[SUBJECT]\r\ns\r\n",
     .address = u"a@b",
     .subject = u"s"},
    {.name = "Utf8CharactersOfOneToFourBytes",
     .bytes = "\xEF\xBB\xBF[SUBJECT]\r\nM\xC3\xBCller \xE2\x82\xAC \xF0\x9F\x93\x8E\r\n"
              "[ATTACHMENT]\r\nC:\\B\xC3\xBCro\\a.pdf",
     .subject = u"M\u00FCller \u20AC \U0001F4CE",
     .attachments = {u"C:\\B\u00FCro\\a.pdf"}},
    {.name = "Utf8InvalidBytesEachBecomeOneReplacement",
     .bytes = "\xEF\xBB\xBF[BODY]\r\n\x80|\xC3|\xE2\x82|\xC0\xAF|\xED\xA0\x80|\xF4\x90\x80\x80|\xFF\r\n\xE2\r\n",
     .body = u"\uFFFD|\uFFFD|\uFFFD\uFFFD|\uFFFD\uFFFD|\uFFFD\uFFFD\uFFFD|\uFFFD\uFFFD\uFFFD\uFFFD|\uFFFD\r\uFFFD\r"},
    {.name = "Utf8LineRulesHold", .bytes = "\xEF\xBB\xBF[BODY]\ra\nb\r\n\r\nc", .body = u"a\nb\r\rc\r"},
    {.name = "Utf16MarkIsNoPartOfTheFirstLine",
     .bytes = Utf16Le(u"[ADDRESS]\r\na@b\r\n[SUBJECT]\r\nM\u00FCller \U0001F4CE\r\n"),
     .address = u"a@b",
     .subject = u"M\u00FCller \U0001F4CE"},
    // U+0D0A holds the bytes of CR LF, and U+0A0D those of LF CR: neither ends a line.
    {.name = "Utf16LineRulesHoldOnCharacters",
     .bytes = Utf16Le(u"[BODY]\r\u0D0A\u0A0D\r\na\nb\r\r\nc"),
     .body = u"\u0D0A\u0A0D\ra\nb\r\rc\r"},
    {.name = "Utf16LoneSurrogatesBecomeReplacements",
     .bytes = Utf16Le(u"[SUBJECT]\r\n") + "\x00\xD8\r\x00"s + "A\x00\x00\xDC"s,
     .subject = u"A\uFFFD"},
    {.name = "Utf16FinalOddByteBecomesAReplacement", .bytes = Utf16Le(u"[BODY]\r\nab") + "c", .body = u"ab\uFFFD\r"},
    {.name = "Utf16MarkAloneGivesNoLines", .bytes = "\xFF\xFE"},
    {.name = "Utf16LineFeedsEndLinesWithoutCarriageReturn",
     .bytes = Utf16Le(u"[BODY]\n\u0D0A\u0A0D\nx"),
     .body = u"\u0D0A\u0A0D\rx\r"},
    {.name = "Utf16BigEndian",
     .bytes = Utf16Be(u"[SUBJECT]\r\nM\u00FCller \U0001F4CE\r\n[BODY]\r\nab") + "c",
     .subject = u"M\u00FCller \U0001F4CE",
     .body = u"ab\uFFFD\r"},
    {.name = "Utf16BigEndianMarkAloneGivesNoLines", .bytes = "\xFE\xFF"},
    {.name = "MarkLookalikesStayAnsi", .bytes = "\xEF\xBB[SUBJECT]\r\n\xFE\r\n[SUBJECT]\r\nx", .subject = u"x"},
    // Without a mark, a file all of well-formed UTF-8 with a byte above 0x7F
    // is UTF-8; one byte that is not makes the whole file ANSI.
    {.name = "Utf8WithoutMark",
     .bytes = "[ADDRESS]\r\n" + kUtf8 + "\r\n[SUBJECT]\r\n" + kUtf8 + "\r\n[BODY]\r\n" + kUtf8 +
              "\r\n[ATTACHMENT]\r\nC:\\" + kUtf8 + ".pdf\r\n",
     .address = kUtf8Read,
     .subject = kUtf8Read,
     .body = kUtf8Read + u"\r",
     .attachments = {u"C:\\" + kUtf8Read + u".pdf"}},
    {.name = "Utf8WithoutMarkButOneByte",
     .bytes = "[ADDRESS]\r\n" + kUtf8 + "\r\n[SUBJECT]\r\nK\xF6ln\r\n",
     .address = kUtf8ReadAsAnsi,
     .subject = u"K\u00F6ln"},
    {.name = "OverlongFormIsNoUtf8",
     .bytes = "[SUBJECT]\r\n\xC0\xAF \xC3\xBC",
     .subject = u"\u00C0\u00AF \u00C3\u00BC"},
    {.name = "SurrogateIsNoUtf8",
     .bytes = "[SUBJECT]\r\n\xED\xA0\x80 \xC3\xBC",
     .subject = u"\u00ED\u00A0\u20AC \u00C3\u00BC"},
    {.name = "Utf8CutShortAtTheEndIsNoUtf8",
     .bytes = "[SUBJECT]\n\xC3\xBC\xE2\x82",
     .subject = u"\u00C3\u00BC\u00E2\u201A"},
    {.name = "LoneHighByteGivesNoLine", .bytes = "\xE9"},
    {.name = "Utf8WithoutMarkAndLineFeeds",
     .bytes = "[SUBJECT]\nGr\xC3\xBC\xC3\x9F"
              "e\n[BODY]\n\xE6\x97\xA5\xE6\x9C\xAC\n",
     .subject = u"Gr\u00FC\u00DFe",
     .body = u"\u65E5\u672C\r"},
    // What decides comes after the first 64 KiB, which are read again.
    {.name = "Utf8AndLineFeedsFoundPastTheFirstRead",
     .bytes = "[SUBJECT]\nx\n[BODY]\n" + std::string(70000, 'a') + "\n\xC3\xBC\n",
     .subject = u"x",
     .body = std::u16string(70000, u'a') + u"\r\u00FC\r"},
    {.name = "NoUtf8ByteFoundPastTheFirstRead",
     .bytes = "[SUBJECT]\r\n\xC3\xBC\r\n[BODY]\r\n" + std::string(70000, 'a') + "\xF6\r\n",
     .subject = u"\u00C3\u00BC",
     .body = std::u16string(70000, u'a') + u"\u00F6\r"},
    // The first 64 KiB presume a form that a later byte contradicts: nothing
    // of what was read on it is kept.
    {.name = "CarriageReturnPastTheFirstRead",
     .bytes = "[SUBJECT]\nwrong\n[BODY]\n" + std::string(70000, 'a') + "\r[ADDRESS]\ra\xC3\xBC\nb",
     .address = u"a\u00FC\nb"},
    {.name = "CarriageReturnThenNoUtf8PastTheFirstRead",
     .bytes = "[SUBJECT]\n\xC3\xBC\n" + std::string(70000, 'a') + "\r[SUBJECT]\r\xC3\xBC\xF6",
     .subject = u"\u00C3\u00BC\u00F6"},
    {.name = "NoUtf8ThenCarriageReturnPastTheFirstRead",
     .bytes = "\xC3\xBC\n" + std::string(70000, 'a') + "\xF6\n" + std::string(70000, 'b') + "\r[SUBJECT]\r\xC3\xBC",
     .subject = u"\u00C3\u00BC"},
    {.name = "NoUtf8InTheLastLineOfALineFeedFile",
     .bytes = "[SUBJECT]\n\xC3\xBC\n" + std::string(70000, 'a') + "\n[SUBJECT]\n\xC3\xBC\xF6",
     .subject = u"\u00C3\u00BC\u00F6"},
    {.name = "FirstLineFeedPastTheFirstRead", .bytes = std::string(70000, 'a') + "\n[SUBJECT]\nx", .subject = u"x"},
    {.name = "FirstCarriageReturnPastTheFirstRead",
     .bytes = std::string(70000, 'a') + "\r\n[SUBJECT]\r\nx\ny",
     .subject = u"x\ny"},
    {.name = "HighBytesDecodeFromTheAnsiCodePage",
     .bytes = "[SUBJECT]\r\n\x80 caf\xE9 \x81\xFF\r\n",
     .subject = u"\u20AC caf\u00E9 \u0081\u00FF"},
    {.name = "NulBytesAreCharacters",
     .bytes = std::string("[BODY]\r\na\0b\r\n", 12),
     .body = std::u16string(u"a\0b\r", 4)},
};

// googletest uses this to print a parameter in failure messages, which shows the row's name
// instead of its bytes.
void PrintTo(const ReadCase& readCase, std::ostream* out) { *out << readCase.name; }

// Reads file as the mail file and expects the values of readCase handed off.
void ExpectReadGivesValuesOf(const ReadCase& readCase, const FakeDesktop::MailFile& file) {
  // A fresh desktop for each call, so no journal or file carries over from another case.
  FakeDesktop desktop;
  desktop.AddMailFile(u"C:\\mail.txt", file);

  // The return value is not checked here; only what the composer received is.
  ReadAndCompose(desktop, u"C:\\mail.txt");

  // ASSERT rather than EXPECT, so a read that never called the composer stops before handedOff is
  // dereferenced.
  ASSERT_TRUE(handedOff.has_value());
  // Each field is compared on its own, so a failure names the field that differs.
  EXPECT_EQ(handedOff->address, readCase.address);
  EXPECT_EQ(handedOff->subject, readCase.subject);
  EXPECT_EQ(handedOff->body, readCase.body);
  EXPECT_EQ(handedOff->attachments, readCase.attachments);
  EXPECT_EQ(handedOff->copyTo, readCase.copyTo);
  EXPECT_EQ(handedOff->blindCopyTo, readCase.blindCopyTo);
}

// The parameter is a pair: a row and the number of bytes each read of the fake returns.
class ReadMailFileTest : public testing::TestWithParam<std::tuple<ReadCase, std::size_t>> {};

TEST_P(ReadMailFileTest, GivesTheSectionValues) {
  const auto& [readCase, chunkSize] = GetParam();
  // Chunks of 1 to 3 bytes split byte-order marks, CR LF pairs and multi-byte characters across
  // reads. Chunks of 64 KiB give most rows in a single read.
  ExpectReadGivesValuesOf(readCase, {.bytes = readCase.bytes, .chunkSize = chunkSize});
}

// Combine forms the cross product, so each row yields four tests, one per chunk size.
INSTANTIATE_TEST_SUITE_P(Cases, ReadMailFileTest,
                         testing::Combine(testing::ValuesIn(kReadCases), testing::Values(1, 2, 3, 64 * 1024)),
                         [](const auto& info) {
                           // Gives names such as "ZeroBytes_chunk3", which stay unique because
                           // each row name is used once with each chunk size.
                           return std::string(std::get<0>(info.param).name) + "_chunk" +
                                  std::to_string(std::get<1>(info.param));
                         });

// The size the file gives when opened sizes the body up front; a file that
// changed since, or a size that is wrong, must not change what is read.
TEST(ReadMailFileSizeHint, AWrongSizeChangesNothing) {
  // Every row is read again at chunk size 3 under each stated size.
  for (const ReadCase& readCase : kReadCases) {
    // 0 and 7 bytes are below most files, and 64 << 20 (67,108,864 bytes) is far above every one
    // of them. The values read must match the table all the same.
    for (const std::uint64_t statedSize : {std::uint64_t{0}, std::uint64_t{7}, std::uint64_t{64} << 20}) {
      // Tags each failure with the row and the stated size, because the loops run inside a single
      // test.
      SCOPED_TRACE(std::string(readCase.name) + " stated as " + std::to_string(statedSize) + " bytes");
      ExpectReadGivesValuesOf(readCase, {.bytes = readCase.bytes, .chunkSize = 3, .statedSize = statedSize});
    }
  }
}

// The 53 characters are 6 for "Hello,", 2 CRs, 29 for "the order has been confirmed.", a CR, 6 for
// "[Body]", a CR, 7 for "Regards" and a final CR.
TEST(ReadMailFileExampleWithExtraLines, BodyIsFiftyThreeCharactersWithoutALineFeed) {
  FakeDesktop desktop;
  // The bytes come from the table by name, so this test and the table row cannot drift apart.
  desktop.AddMailFile(u"m", {.bytes = testing_support::RowNamed(kReadCases, "ExampleWithExtraLines").bytes});
  ReadAndCompose(desktop, u"m");
  ASSERT_TRUE(handedOff.has_value());
  EXPECT_EQ(handedOff->body.size(), 53u);
  // Every CR LF line end in the file becomes a lone CR in the body, so no LF is left.
  EXPECT_EQ(handedOff->body.find(u'\n'), std::u16string::npos);
}

// Shares one CR LF file at C:\m.txt. Tests add files to desktop or copy it before changing it.
class ReadMailFileFlowTest : public testing::Test {
 protected:
  void SetUp() override { desktop.AddMailFile(u"C:\\m.txt", {.bytes = "[SUBJECT]\r\nHi\r\n[BODY]\r\nText\r\n"}); }
  FakeDesktop desktop;
};

// An empty path returns nothing and makes no call at all, not even the lookup.
TEST_F(ReadMailFileFlowTest, EmptyPathReturnsWithoutLookingUp) {
  EXPECT_EQ(ReadAndCompose(desktop, u""), std::nullopt);
  EXPECT_TRUE(desktop.journal.empty());
  EXPECT_FALSE(handedOff);
}

// A lookup that answers with an empty name means no file. The read ends with nothing returned, no
// open and no composer call.
TEST_F(ReadMailFileFlowTest, PathThatNamesNoFileReturnsQuietly) {
  EXPECT_EQ(ReadAndCompose(desktop, u"C:\\missing.txt"), std::nullopt);
  EXPECT_EQ(desktop.journal, (std::vector<std::string>{"find \"C:\\missing.txt\" -> \"\""}));
  EXPECT_FALSE(handedOff);
}

// The composer's Failed comes back as the result. The journal shows the file closed before the
// hand-off starts.
TEST_F(ReadMailFileFlowTest, FileIsClosedBeforeTheHandOffWhoseEndItGives) {
  EXPECT_EQ(ReadAndCompose(desktop, u"C:\\m.txt"), platform::HandOff::Failed);
  EXPECT_EQ(desktop.journal,
            (std::vector<std::string>{"find \"C:\\m.txt\" -> \"m.txt\"", "open \"C:\\m.txt\"", "close", "compose"}));
}

TEST_F(ReadMailFileFlowTest, FailuresLeaveTheReaderWithTheFileClosedAndNothingHandedOff) {
  // Each case gives a label, a change that makes one call fail, and the journal expected up to the
  // failure.
  const std::tuple<const char*, std::function<void(FakeDesktop&)>, std::vector<std::string>> cases[] = {
      {"lookup fails",
       [](FakeDesktop& d) { d.FailWhen("find \"C:\\m.txt\"", MakeFailure(RuntimeError::BadFileName)); },
       {"find \"C:\\m.txt\" -> \"m.txt\" FAILS"}},
      {"open fails",
       [](FakeDesktop& d) { d.FailWhen("open \"C:\\m.txt\"", MakeFailure(RuntimeError::PermissionDenied)); },
       {"find \"C:\\m.txt\" -> \"m.txt\"", "open \"C:\\m.txt\" FAILS"}},
      {"read fails part-way",
       [](FakeDesktop& d) {
         // Small chunks make reading the 29-byte file take several reads, so the failure comes
         // part-way through it. The expected journal still ends in "close".
         d.mailFiles[u"C:\\m.txt"].chunkSize = 4;
         d.mailFiles[u"C:\\m.txt"].failReadAfter = 12;
       },
       {"find \"C:\\m.txt\" -> \"m.txt\"", "open \"C:\\m.txt\"", "read failed", "close"}},
  };
  // A failed lookup has no open and no close in its journal; a failed open has no close.
  for (const auto& [name, arrange, journal] : cases) {
    SCOPED_TRACE(name);
    // Each case works on a copy, so the fixture's desktop stays unchanged for the next case.
    FakeDesktop failing = desktop;
    arrange(failing);
    // Every failure reaches the caller as platform::Failure; none is turned into a HandOff value.
    EXPECT_THROW(ReadAndCompose(failing, u"C:\\m.txt"), platform::Failure);
    EXPECT_EQ(failing.journal, journal);
    // Because ReadAndCompose clears handedOff first, an empty value here shows the composer was
    // never called in this case.
    EXPECT_FALSE(handedOff);
  }
}

// Reads the full file, then the empty one. The second read must hand off empty fields, not values
// left over from the first read.
TEST_F(ReadMailFileFlowTest, EachReadStartsFromEmptyValues) {
  desktop.AddMailFile(u"C:\\empty.txt", {.bytes = ""});
  ReadAndCompose(desktop, u"C:\\m.txt");
  ReadAndCompose(desktop, u"C:\\empty.txt");
  ASSERT_TRUE(handedOff);
  EXPECT_EQ(handedOff->subject, u"");
  EXPECT_EQ(handedOff->body, u"");
}

}  // namespace

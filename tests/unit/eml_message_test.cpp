/*
 * Checks that WriteEml turns an EmlMessage into the exact bytes of an unsent .eml file, written
 * through an OutputFile. Attachment bytes are read from a FakeDesktop. Each table row compares the
 * whole file: recipients and subjects as encoded words or groups, the body as quoted-printable,
 * and attachments as base64 with RFC 2231 file names. A separate test makes an attachment's read
 * fail partway to check that the failure is raised.
 */
#include "routes/eml_message.h"

#include <gtest/gtest.h>

#include "fake_desktop.h"

namespace {

const std::string kStart = "X-Unsent: 1\r\nMIME-Version: 1.0\r\n";
const std::string kText =
    "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n";

// The file of a message with the body "Hi" and one attachment.
std::string Mixed(const std::string& disposition, const std::string& base64) {
  const std::string boundary = "=_qz-mixed-part";
  return kStart + "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n--" + boundary + "\r\n" + kText +
         "Hi\r\n\r\n--" + boundary +
         "\r\nContent-Type: application/octet-stream\r\nContent-Disposition:" + disposition +
         "\r\nContent-Transfer-Encoding: base64\r\n\r\n" + base64 + "\r\n--" + boundary + "--\r\n";
}

routes::EmlMessage WithAttachment(std::u16string fileName) {
  // The body "Hi\r" has its CR written as a line end, which is the "Hi\r\n" that Mixed expects.
  return {.body = u"Hi\r", .attachments = {{u"C:\\a", fileName}}};
}

struct EmlCase {
  const char* name;
  routes::EmlMessage message;
  std::string file;
  // Empty by default, so rows that attach nothing readable still find a file at C:\a.
  std::string attachment = "";  // the bytes of the file at C:\a
};
void PrintTo(const EmlCase& row, std::ostream* out) { *out << row.name; }

// Each row holds a message and the whole file expected for it, byte for byte. Base64 of 58 bytes
// is 80 characters: 76 on the first line and "eA==" on the second. The subject of 41 'a's and one
// four-byte character shows encoded words splitting between characters: 41 bytes fill 56 base64
// characters, so the character starts the second word instead of being cut.
const EmlCase kEmlCases[] = {
    {"RecipientsOfEveryKind",
     {.to = {{u"B. M\u00FCller", u"b@example.com"}, {u"Smith; John", u"js@example.com"}, {u"Purchasing Team", u""}},
      .cc = {{u"Ann", u"ann@example.com"}},
      .bcc = {{u"", u"x@example.com"}}},
     kStart + "To: =?utf-8?B?Qi4gTcO8bGxlcg==?= <b@example.com>, \"Smith; John\"\r\n" +
         " <js@example.com>, Purchasing Team :;\r\nCc: Ann <ann@example.com>\r\nBcc: x@example.com\r\n" + kText},
    // RFC 5322, 3.4: a group's name is a phrase, which may hold encoded words (RFC 2047, 5).
    {"NamesWithoutAWritableAddressAsEmptyGroups",
     {.to = {{u"Smith, J.", u""}, {u"J\u00FCrgen", u""}, {u"", u"m\u00FCller@example.de"}, {u"Ann", u"a..b@x.com"}}},
     kStart + "To: \"Smith, J.\" :;, =?utf-8?B?SsO8cmdlbg==?= :;,\r\n" +
         " =?utf-8?B?bcO8bGxlckBleGFtcGxlLmRl?= :;, \"Ann <a..b@x.com>\" :;\r\n" + kText},
    {"EncodedWordsEndBetweenCharacters",
     {.subject = std::u16string(41, u'a') + u"\U0001F4CEb"},
     kStart +
         "Subject: =?utf-8?B?YWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWE=?=\r\n =?utf-8?B?8J+TjmI=?=\r\n" +
         kText},
    {"SubjectOfOtherThanPlainWordsIsEncoded",
     {.subject = u"=?x?= a\nb"},
     kStart + "Subject: =?utf-8?B?PT94Pz0gYQpi?=\r\n" + kText},
    // RFC 2045, 6.7: quoted-printable.
    {"EachCarriageReturnEndsALine", {.body = u"Hello,\r\rRegards\r"}, kStart + kText + "Hello,\r\n\r\nRegards\r\n"},
    {"EqualsSignAndBlanksAtALineEndAreEscaped",
     {.body = u"a=b \rtab\t\ri n\r"},
     kStart + kText + "a=3Db=20\r\ntab=09\r\ni n\r\n"},
    {"LoneSurrogateBecomesAReplacementCharacter", {.body = u"\xD800x\r"}, kStart + kText + "=EF=BF=BDx\r\n"},
    {"BodyWithoutALastLineEndEndsInASoftBreak", {.body = u"no end"}, kStart + kText + "no end=\r\n"},
    {"SoftBreaksKeepLinesWithin76AndEscapesWhole",
     {.body = std::u16string(80, u'x') + u"\r" + std::u16string(76, u'x') + u"\r" + std::u16string(74, u'x') +
              u"\u00E9\r"},
     kStart + kText + std::string(75, 'x') + "=\r\nxxxxx\r\n" + std::string(76, 'x') + "\r\n" + std::string(74, 'x') +
         "=\r\n=C3=A9\r\n"},
    // RFC 2183's Content-Disposition with RFC 2231's parameters; base64 lines of 76 (RFC 2045, 6.8).
    {"FiftyEightBytesTakeTwoLines", WithAttachment(u"order.pdf"),
     Mixed(" attachment; filename=\"order.pdf\"",
           "eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4\r\neA==\r\n"),
     std::string(58, 'x')},
    {"NonAsciiName", WithAttachment(u"Bestell\u00FCbersicht \u20AC.pdf"),
     Mixed(" attachment;\r\n filename*=utf-8''Bestell%C3%BCbersicht%20%E2%82%AC.pdf", "")},
    {"LongNameInSectionsOfWholeCharacters", WithAttachment(std::u16string(20, u'\u20AC')),
     Mixed(" attachment;\r\n filename*0*=utf-8''%E2%82%AC%E2%82%AC%E2%82%AC%E2%82%AC%E2%82%AC;\r\n"
           " filename*1*=%E2%82%AC%E2%82%AC%E2%82%AC%E2%82%AC%E2%82%AC%E2%82%AC;\r\n "
           "filename*2*=%E2%82%AC%E2%82%AC%E2%82%AC%E2%82%AC%E2%82%AC%E2%82%AC;\r\n"
           " filename*3*=%E2%82%AC%E2%82%AC%E2%82%AC",
           "")},
};

// An OutputFile that collects whatever WriteEml writes, so the test can compare it with the row.
class StringFile final : public platform::OutputFile {
 public:
  std::string bytes;
  void Write(std::string_view more) override { bytes += more; }
};

class WriteEmlTest : public testing::TestWithParam<EmlCase> {};

TEST_P(WriteEmlTest, WritesTheFileAsTheRowSays) {
  testing_support::FakeDesktop files;
  // chunkSize 5 makes the fake hand the attachment out in pieces of 5 bytes, so the base64 lines
  // must come out the same across many small reads.
  files.mailFiles[u"C:\\a"] = {.bytes = GetParam().attachment, .chunkSize = 5};
  StringFile file;
  routes::WriteEml(GetParam().message, files, file);
  EXPECT_EQ(file.bytes, GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteEmlTest, testing::ValuesIn(kEmlCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WriteEml, FailsWhereAnAttachmentCannotBeRead) {
  testing_support::FakeDesktop files;
  // The attachment fails partway through its 100000 bytes. WriteEml must let platform::Failure out
  // rather than finish a file with half an attachment.
  files.mailFiles[u"C:\\a"] = {.bytes = std::string(100000, 'x'), .failReadAfter = 60000};
  StringFile file;
  EXPECT_THROW(routes::WriteEml(WithAttachment(u"a"), files, file), platform::Failure);
}

}  // namespace

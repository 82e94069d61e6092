// The file-name lookup, the mail file's open and read, and the ANSI decoding,
// on real files in a scratch folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "long_paths.h"
#include "platform/win32/file_services.h"
#include "platform/win32/owners.h"
#include "platform/win32/win32_desktop.h"
#include "test_support.h"

namespace desktop_tests {
namespace {

using platform::win32::UniqueHandle;
namespace documented = oracles::errors;

// Each test gets its own scratch folder, laid out by the constructor below, so every case can rely
// on each file named here existing with exactly the attributes given.
class Files : public ::testing::Test {
 protected:
  Files() {
    folder_.Write(L"mail.txt", "[SUBJECT]\r\nHello");
    folder_.Write(L"hidden.txt", "", FILE_ATTRIBUTE_HIDDEN);
    folder_.Write(L"system.txt", "", FILE_ATTRIBUTE_SYSTEM);
    folder_.Write(L"readonly.txt", "", FILE_ATTRIBUTE_READONLY);
    folder_.MakeFolder(L"folder.txt");
    // Both folders get the same three entries a lookup must skip: a hidden file, a folder and a
    // system file. Their a-, b- and c- prefixes put them before d-normal.txt by name.
    for (const std::wstring folder : {L"mixed", L"nonormal"}) {
      folder_.MakeFolder(folder);
      folder_.Write(folder + L"\\a-hidden.txt", "", FILE_ATTRIBUTE_HIDDEN);
      folder_.MakeFolder(folder + L"\\b-folder.txt");
      folder_.Write(folder + L"\\c-system.txt", "", FILE_ATTRIBUTE_SYSTEM);
    }
    // Only "mixed" gets a normal file. "nonormal" keeps just the three skipped entries, so a
    // wildcard over it finds nothing.
    folder_.Write(L"mixed\\d-normal.txt");
  }

  // The full path of name inside the scratch folder, as the UTF-16 string the desktop calls take.
  std::u16string In(const std::wstring& name) const { return FromWide(folder_.Path(name)); }

  platform::win32::Win32Desktop desktop_{u"DesktopTest"};
  ScratchFolder folder_;
};

TEST_F(Files, FindFileNameGivesTheFirstNormalFileOrNothingAndSaysWhy) {
  using platform::NoFile;
  struct LookupCase {
    const char* what;
    std::u16string path;
    std::u16string name;
    // Set only where the reason is checked. Cases without it still check the empty name
    // FindFileName returns, but not why no file was found.
    std::optional<NoFile> whyNone{};  // where the lookup finds none, and the reason is plain
  };
  const LookupCase cases[] = {
      {"normal file", In(L"mail.txt"), u"mail.txt"},
      {"the name as stored, not as asked", In(L"MAIL.TXT"), u"mail.txt"},
      {"read-only is normal", In(L"readonly.txt"), u"readonly.txt"},
      {"hidden", In(L"hidden.txt"), u"", NoFile::Hidden},
      {"system", In(L"system.txt"), u"", NoFile::SystemFile},
      {"folder", In(L"folder.txt"), u"", NoFile::Folder},
      {"wildcards skip what is not normal", In(L"mixed\\*.txt"), u"d-normal.txt"},
      {"question mark", In(L"mai?.txt"), u"mail.txt"},
      {"wildcards matching only hidden, system, folders", In(L"nonormal\\*"), u"", NoFile::Pattern},
      {"wildcards matching nothing", In(L"*.pdf"), u"", NoFile::Pattern},
      {"missing file", In(L"missing.txt"), u"", NoFile::Missing},
      {"missing folder", In(L"missing\\mail.txt"), u"", NoFile::NoFolder},
      {"folder with a trailing backslash", In(L"mixed\\"), u""},
      {"a file used as a folder", In(L"mail.txt\\mail.txt"), u""},
      {"path in double quotes", u"\"" + In(L"mail.txt") + u"\"", u""},
      {"characters no name can have", In(L"a|b<c>.txt"), u""},
      {"wildcards in a folder name", In(L"mix*\\d-normal.txt"), u""},
      {"blanks only", u"  ", u""},
      {"empty path", u"", u""},
      {"device name", u"NUL", u"", NoFile::Device},
      {"device name in a folder", In(L"COM1.txt"), u"", NoFile::Device},
      {"device namespace", u"\\\\.\\NUL", u"", NoFile::Device},
  };
  for (const LookupCase& lookup : cases) {
    EXPECT_EQ(desktop_.FindFileName(lookup.path), lookup.name) << lookup.what;
    if (lookup.whyNone) {
      // FindFileName gives only a name, and an empty name does not say which NoFile applied, so
      // LookUpNormalFile is asked separately for the reason.
      EXPECT_EQ(platform::win32::LookUpNormalFile(lookup.path).whyNone, *lookup.whyNone) << lookup.what;
    }
  }
}

TEST_F(Files, APathCutShortByANulFailsTheLookupAndTheFullPath) {
  // The explicit length of 5 keeps the NUL and the four characters after it; built from the
  // literal alone, the string would stop at the NUL. The part before the NUL names an existing
  // file, so both calls must reject the whole path rather than use that part.
  const std::u16string cutShort = In(L"mail.txt") + std::u16string(u"\0.pdf", 5);
  for (const platform::Failure& failure :
       {FailureOf([&] { desktop_.FindFileName(cutShort); }), FailureOf([&] { desktop_.FullPathName(cutShort); })}) {
    ExpectDocumented(failure, documented::BadFileName);
  }
}

// What a mail client in another process gets for a relative attachment.
TEST_F(Files, FullPathNameResolvesAgainstTheCurrentFolder) {
  // "in" and ".." cancel out, so "in" need not exist and the expected result is just the current
  // folder plus a.pdf.
  EXPECT_EQ(desktop_.FullPathName(u"in\\..\\a.pdf"), FromWide((std::filesystem::current_path() / L"a.pdf").wstring()));
}

// Calls Read until it returns 0 and appends only the count it filled. For example, a 10-byte file
// with chunk 7 reads 7, then 3, then 0, and no stale bytes from the first read follow the 3.
std::string ReadAll(platform::InputFile& file, std::size_t chunk) {
  std::string bytes;
  std::string buffer(chunk, '\0');
  for (std::size_t count; (count = file.Read(buffer)) != 0;) bytes.append(buffer.data(), count);
  return bytes;
}

TEST_F(Files, OpenForInputReadsTheWholeFileInAnyChunkSize) {
  std::string content;
  // Each line ends in a CR/LF and a byte above 0x7F, which must come back unchanged. The 5000
  // lines add up to about 59,000 bytes, so the 64 KiB chunk is larger than the whole file, while
  // chunks of 1 and 7 take many reads.
  for (int line = 0; line < 5000; ++line) content += "line " + std::to_string(line) + "\r\n\xE4\0\n";
  const std::wstring path = folder_.Write(L"long.txt", content);
  for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{64 * 1024}}) {
    // The file is opened afresh for each chunk size, since a file read to its end has nothing
    // left.
    std::unique_ptr<platform::InputFile> file = desktop_.OpenForInput(FromWide(path));
    EXPECT_EQ(file->SizeHint(), content.size());
    EXPECT_EQ(ReadAll(*file, chunk), content) << chunk;
  }
  // An empty file gives a size hint of 0, and its first Read already returns 0.
  std::unique_ptr<platform::InputFile> empty = desktop_.OpenForInput(FromWide(folder_.Write(L"empty.txt")));
  EXPECT_EQ(empty->SizeHint(), 0u);
  EXPECT_EQ(ReadAll(*empty, 16), "");
}

TEST_F(Files, OpenForInputFailsWithANumberForWhatCannotBeRead) {
  const std::wstring locked = folder_.Write(L"locked.txt", "x");
  const std::wstring written = folder_.Write(L"written.txt", "x");
  // Shared with nobody, so no other open of locked.txt succeeds while this handle lives.
  UniqueHandle lockedHandle(
      CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  // Opened for writing with only reads shared, so an open that reads without allowing another
  // writer fails.
  UniqueHandle writerHandle(CreateFileW(written.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(lockedHandle.Valid());
  ASSERT_TRUE(writerHandle.Valid());

  const std::tuple<const char*, std::u16string, const oracles::DocumentedError&> cases[] = {
      {"missing file", In(L"missing.txt"), documented::FileNotFound},
      {"missing folder", In(L"missing\\mail.txt"), documented::PathNotFound},
      {"wildcards matching a file", In(L"mai?.txt"), documented::BadFileName},
      {"NUL inside the path", In(L"mail.txt") + std::u16string(u"\0x", 2), documented::BadFileName},
      {"held by another program without sharing", FromWide(locked), documented::PermissionDenied},
      {"being written by another program", FromWide(written), documented::PermissionDenied},
      {"folder", In(L"folder.txt"), documented::PathFileAccessError},
      {"the NUL device", u"NUL", documented::BadFileName},
  };
  for (const auto& [what, path, error] : cases) {
    SCOPED_TRACE(what);
    const platform::Failure failure = FailureOf([&] { desktop_.OpenForInput(path); });
    ExpectDocumented(failure, error);
  }
}

TEST_F(Files, AFileOpenForInputCanStillBeReadByOthers) {
  std::unique_ptr<platform::InputFile> file = desktop_.OpenForInput(In(L"mail.txt"));
  // This open needs the earlier one to share reading and to hold only read access, so success
  // shows that OpenForInput opens for reading with read sharing.
  UniqueHandle reader(CreateFileW(folder_.Path(L"mail.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  EXPECT_TRUE(reader.Valid());
}

// Past MAX_PATH the lookup and the open use the extended form of the full
// path: the file is found and read however the long path is written.
TEST_F(Files, PathsLongerThanMaxPathAreFoundAndRead) {
  const std::wstring folder = wine_tests::MakeLongFolder(folder_.Path());
  ASSERT_FALSE(folder.empty());
  // Written through the extended prefix, since the folder's plain path is past MAX_PATH.
  ASSERT_TRUE(wine_tests::WriteBytes(L"\\\\?\\" + folder + L"\\long.txt", "[BODY]"));
  std::wstring slashes = folder + L"/long.txt";
  // Every backslash becomes a forward slash, so the lookup must accept slashes throughout.
  std::replace(slashes.begin(), slashes.end(), L'\\', L'/');
  struct LongCase {
    const char* what;
    std::wstring path;
  };
  const LongCase cases[] = {
      {"plain", folder + L"\\long.txt"},
      {"with dot segments", folder + L"\\no-such-folder\\..\\.\\long.txt"},
      {"with forward slashes", slashes},
      {"already extended", L"\\\\?\\" + folder + L"\\long.txt"},
  };
  for (const LongCase& longCase : cases) {
    SCOPED_TRACE(longCase.what);
    EXPECT_EQ(desktop_.FindFileName(FromWide(longCase.path)), u"long.txt");
    std::unique_ptr<platform::InputFile> file = desktop_.OpenForInput(FromWide(longCase.path));
    EXPECT_EQ(ReadAll(*file, 64), "[BODY]");
  }
  // Wildcards still work in a folder past MAX_PATH.
  EXPECT_EQ(desktop_.FindFileName(FromWide(folder + L"\\lon?.t*")), u"long.txt");
  EXPECT_EQ(desktop_.FindFileName(FromWide(folder + L"\\missing.txt")), u"");
}

TEST(AppendDecodedAnsi, AppendsTheWholeSpanInTheAnsiCodePage) {
  platform::win32::Win32Desktop desktop{u"DesktopTest"};
  std::u16string text = u"kept";
  // An empty span changes nothing. This is checked before the code-page test, so it holds under
  // any code page.
  desktop.AppendDecodedAnsi(text, "");
  EXPECT_EQ(text, u"kept");
  if (GetACP() != 1252) GTEST_SKIP() << "the checks below assume the Western European code page 1252";
  std::string all(256, '\0');
  // All 256 byte values in order, one UTF-16 unit each, so byte b decodes to text[4 + b].
  for (int byte = 0; byte < 256; ++byte) all[static_cast<std::size_t>(byte)] = static_cast<char>(byte);
  desktop.AppendDecodedAnsi(text, all);
  ASSERT_EQ(text.size(), 4u + 256u);
  EXPECT_EQ(text.substr(0, 4), u"kept");
  // Rows of the Windows-1252 table; Windows reads the undefined 0x81 and 0x9D as the controls of the same value.
  const std::pair<int, char16_t> rows[] = {
      {0x00, u'\0'},   {0x41, u'A'},      {0x7F, u'\x7F'}, {0x80, u'\u20AC'}, {0x81, u'\x81'},   {0x8A, u'\u0160'},
      {0x9D, u'\x9D'}, {0x9F, u'\u0178'}, {0xA0, u'\xA0'}, {0xE9, u'\u00E9'}, {0xFF, u'\u00FF'},
  };
  for (const auto& [byte, character] : rows) EXPECT_EQ(text[4 + static_cast<std::size_t>(byte)], character) << byte;
  text.clear();
  // An embedded NUL is decoded like any other byte, not taken as the end of the span.
  desktop.AppendDecodedAnsi(text, std::string("a\0b", 3));
  EXPECT_EQ(text, std::u16string(u"a\0b", 3));
}

}  // namespace
}  // namespace desktop_tests

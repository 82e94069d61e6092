/*
 * Table tests for three path helpers. CommandLineTailOf cuts the program name and one separator
 * off a raw command line. ProgramFolderOf cuts a program's path at its last backslash.
 * IsFullyQualified decides whether a path names the same file from every current folder.
 * ExpectSplits runs a splitting function over a table and labels each mismatch with the row's
 * name.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "platform/attachment_path.h"
#include "platform/command_line.h"

namespace {

struct SplitCase {
  const char* name;
  std::u16string_view input;
  std::u16string_view expected;
};

// N is deduced from the array, so each table is passed whole without a separate count.
template <typename Split, std::size_t N>
void ExpectSplits(Split split, const SplitCase (&cases)[N]) {
  for (const SplitCase& one : cases) EXPECT_EQ(split(one.input), one.expected) << one.name;
}

// A quoted name ends at the next quote and an unquoted one at the first blank or tab. Exactly one
// blank or tab after it is dropped: "Quorvel.exe   a b  " leaves "  a b  ". Only a blank or tab
// counts as a separator, so U+3000 keeps the whole line as the name.
TEST(CommandLineTailOf, SkipsTheProgramNameAndOneSeparator) {
  const SplitCase cases[] = {
      {"quoted name, no arguments", uR"("C:\Prog Files\Quorvel.exe")", u""},
      {"unquoted name, no arguments", uR"(C:\Apps\Quorvel.exe)", u""},
      {"quoted name, one path", uR"("C:\Prog Files\Quorvel.exe" C:\mail.txt)", uR"(C:\mail.txt)"},
      {"unquoted name, one path", uR"(Quorvel.exe C:\mail.txt)", uR"(C:\mail.txt)"},
      {"only one blank is the separator", u"Quorvel.exe   a b  ", u"  a b  "},
      {"a tab separates too", u"Quorvel.exe\t\tx", u"\tx"},
      {"a tail of one blank stays", u"Quorvel.exe  ", u" "},
      {"a lone separator gives nothing", u"Quorvel.exe ", u""},
      {"quotes in the tail are kept", uR"("Q.exe" "C:\My Mail\a.txt")", uR"("C:\My Mail\a.txt")"},
      {"two paths stay one tail", uR"(Q.exe a.txt b.txt)", uR"(a.txt b.txt)"},
      {"text glued to the closing quote is tail", uR"("Q.exe"x y)", u"x y"},
      {"unclosed quote: all name", uR"("C:\Q.exe a.txt)", u""},
      {"quote inside an unquoted name is name", uR"(C:\a"b c"\Q.exe d)", uR"(c"\Q.exe d)"},
      {"leading blank: empty name", u" Q.exe a", u"Q.exe a"},
      {"empty command line", u"", u""},
      {"other white space is not a separator", u"Q.exe\u3000a", u""},
  };
  ExpectSplits(platform::CommandLineTailOf, cases);
}

// A drive root keeps its backslash ("C:\Quorvel.exe" gives "C:\"), while a share root does not. A
// name with no backslash gives an empty folder.
TEST(ProgramFolderOf, CutsAtTheLastBackslashKeepingDriveRoots) {
  const SplitCase cases[] = {
      {"folder", uR"(C:\Apps\Mail\Quorvel.exe)", uR"(C:\Apps\Mail)"},
      {"drive root keeps its backslash", uR"(C:\Quorvel.exe)", uR"(C:\)"},
      {"long-path root", uR"(\\?\C:\Quorvel.exe)", uR"(\\?\C:\)"},
      {"long-path folder", uR"(\\?\C:\Deep\Quorvel.exe)", uR"(\\?\C:\Deep)"},
      {"share root", uR"(\\server\share\Quorvel.exe)", uR"(\\server\share)"},
      {"blanks kept", uR"(C:\Program Files (x86)\Q\Quorvel.exe)", uR"(C:\Program Files (x86)\Q)"},
      {"no backslash", u"Quorvel.exe", u""},
  };
  ExpectSplits(platform::ProgramFolderOf, cases);
}

// Only these name the same file from every current folder; the rest the
// mail client would resolve against a folder of its own. Windows takes / as \.
TEST(IsFullyQualified, DriveLetterColonSeparatorOrTwoSeparators) {
  for (const std::u16string_view path :
       {uR"(C:\a.pdf)", uR"(z:\)", uR"(\\srv\share\a.pdf)", uR"(\\?\C:\a)", uR"(\\.\NUL)", uR"(C:\in\..\A.PDF)",
        u"C:/x/y.pdf", u"//srv/share/a.pdf", uR"(\/srv\a)"}) {
    EXPECT_TRUE(platform::IsFullyQualified(path)) << testing::PrintToString(std::u16string(path));
  }
  // "C:a.pdf" is relative to the drive's current folder and "\a.pdf" to the current drive's root,
  // so neither is fully qualified. Neither is "1:\a", whose first character is no drive letter.
  for (const std::u16string_view path : {u"a.pdf", uR"(in\a.pdf)", uR"(..\a.pdf)", uR"(C:a.pdf)", uR"(\a.pdf)",
                                         u"/a.pdf", u"C:a/b.pdf", uR"(1:\a)", u"", uR"(C:)"}) {
    EXPECT_FALSE(platform::IsFullyQualified(path)) << testing::PrintToString(std::u16string(path));
  }
}

}  // namespace

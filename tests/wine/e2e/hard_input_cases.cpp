// Hard inputs, end to end: mail files no editor writes, command-line paths
// Windows treats specially, and attachment lines of the same kinds. Each has
// one known outcome: the whole message handed over, a quiet end, or exactly
// one critical box with nothing handed over; never a crash, a hang, or a
// message built from half a file.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>

#include "expectations.h"
#include "journal_text.h"
#include "long_paths.h"
#include "platform/win32/owners.h"
#include "platform/win32/wide_text.h"
#include "reference_reader.h"
#include "tables.h"

namespace e2e {
namespace {

using platform::win32::UniqueHandle;
using standins::Fault;

using oracles::ReferenceFields;
using oracles::ReferenceRead;

const std::wstring kBadFileName = GeneralMessage(oracles::errors::BadFileName);
const std::wstring kPermissionDenied = GeneralMessage(oracles::errors::PermissionDenied);

// ---------------------------------------------------------------- mail files

// Markers among runs of arbitrary bytes, CR, LF and NUL included.
std::string Garbage() {
  static constexpr const char* kMarkers[] = {"[ADDRESS]", "[SUBJECT]", "[BODY]", "[ATTACHMENT]"};
  // A fixed sequence of pseudo-random bytes, the same on every run.
  std::uint32_t state = 20240917u;
  const auto random = [&state] {
    state = state * 1103515245u + 12345u;
    return static_cast<unsigned char>(state >> 16);
  };
  std::string bytes;
  for (int run = 0; run < 400; ++run) {
    const int length = random() + random();
    for (int i = 0; i < length; ++i) bytes += static_cast<char>(random());
    bytes += "\r\n";
    bytes += kMarkers[random() % 4];
    bytes += random() % 2 == 0 ? "\r" : "\r\n";
  }
  return bytes;
}

std::string ThousandsOfSections() {
  static constexpr const char* kMarkers[] = {"[BODY]", "[ADDRESS]", "[ATTACHMENT]", "[SUBJECT]"};
  std::string bytes;
  for (int section = 0; section < 8000; ++section) {
    bytes += std::string(kMarkers[section % 4]) + "\r\nvalue " + std::to_string(section) + "\r\n";
    if (section % 3 == 0) bytes += "\r\n";
  }
  return bytes;
}

// A line of a million bytes, 0x20 to 0xFF over and over, as the address and the body.
std::string OneMegabyteLine() {
  std::string line(std::size_t{1} << 20, ' ');
  for (std::size_t i = 0; i < line.size(); ++i) line[i] = static_cast<char>(32 + i % 224);
  return "[ADDRESS]\r\n" + line + "\r\n[BODY]\r\n" + line;
}

struct MailCase {
  const wchar_t* name;
  std::function<std::string()> bytes;
  // Expected values; nullopt: those of the reference reader.
  std::optional<ReferenceFields> fields;
};

std::vector<MailCase> MailCases() {
  return {
      {L"binary_garbage", Garbage, std::nullopt},
      // NUL, ^Z and the bytes Windows-1252 leaves undefined are characters
      // like any other: a line of one of them is a line with text.
      {L"nul_and_control_bytes",
       [] {
         static constexpr char kBytes[] =
             "[ADDRESS]\r\n\x81\r\n[SUBJECT]\r\nA\0B\r\n[BODY]\r\n\0\r\nend\x1A of text\r\n\x8D\x8F\x90\x9D\r\n";
         return std::string(kBytes, sizeof kBytes - 1);
       },
       [] {
         static constexpr char16_t kBody[] = u"\0\rend\u001A of text\r\u008D\u008F\u0090\u009D\r";
         return ReferenceFields{u"\u0081", std::u16string(u"A\0B", 3),
                                std::u16string(kBody, sizeof kBody / sizeof *kBody - 1)};
       }()},
      {L"one_megabyte_line", OneMegabyteLine, std::nullopt},
      {L"only_line_ends",
       [] {
         std::string bytes;
         for (int i = 0; i < 30000; ++i) bytes += i % 3 == 0 ? "\r\n" : "\r";
         return bytes;
       },
       ReferenceFields{}},
      {L"body_of_line_ends", [] { return "[BODY]\r\n" + std::string(40000, '\r'); },
       ReferenceFields{u"", u"", std::u16string(40000, u'\r')}},
      {L"thousands_of_sections", ThousandsOfSections, std::nullopt},
  };
}

void MailTest(const MailCase& test) {
  const CaseFiles files(std::wstring(L"hard.mail.") + test.name);
  const std::string bytes = test.bytes();
  const ReferenceFields fields = test.fields.value_or(ReferenceRead(bytes));
  const Result result = Run(files, Client::Outlook, bytes);
  SCOPED_TRACE(JournalText(result));
  Message item{.subject = fields.subject,
               .address = fields.address,
               .body = fields.body,
               .copyTo = fields.copyTo,
               .blindCopyTo = fields.blindCopyTo};
  // No attachment line of these names a file: the lookup skips each, but
  // for one with a NUL, which it cannot look up at all.
  for (const std::u16string& path : fields.attachments) {
    item.attachments.push_back({.path = path});
    if (path.find(u'\0') == std::u16string::npos) continue;
    const int lookup = static_cast<int>(item.attachments.size());
    ExpectFailedAt(result, OutlookTable(item), MakeFault(L"find", Fault::Kind::HResult, 0, std::nullopt, lookup),
                   Client::Outlook, kBadFileName);
    return;
  }
  ExpectHandOff(result, OutlookTable(item));
}

// Two hundred megabytes of body lines, made here and removed afterwards. The
// journal gives so long a body by length and digest.
void HugeBody() {
  const CaseFiles files(L"hard.mail.body_200_megabytes");
  const std::wstring path = files.Path(L"mail.txt");
  standins::TextDigest digest;
  std::size_t length = 0;
  {
    UniqueHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_TRUE(file.Valid()) << L"the mail file was made";
    std::string chunk = "[ADDRESS]\r\nall@example.com\r\n[SUBJECT]\r\nLarge\r\n[BODY]\r\n";
    constexpr std::size_t kLines = 2 * 1024 * 1024;  // of 100 bytes each
    for (std::size_t n = 0; n < kLines; ++n) {
      char text[128];
      std::snprintf(text, sizeof text,
                    "line %08zu of the body, written out to a hundred bytes with its line end; %021zu\r\n", n,
                    n * 7919);
      chunk += text;
      const std::wstring line(text, text + std::strlen(text) - 2);
      digest.Add(line);
      digest.Add(L"\r");
      length += line.size() + 1;
      if (chunk.size() > (1u << 20) || n + 1 == kLines) {
        DWORD written = 0;
        WriteFile(file.Get(), chunk.data(), static_cast<DWORD>(chunk.size()), &written, nullptr);
        chunk.clear();
      }
    }
  }
  const Result result = Run(files, Client::Outlook, std::nullopt);
  DeleteFileW(path.c_str());
  SCOPED_TRACE(JournalText(result));
  std::vector<std::wstring> events = SuccessEvents(OutlookTable({.subject = u"Large", .address = u"all@example.com"}));
  std::ranges::replace(events, L"put mailitem#1.Body(" + Bstr(L"") + L")",
                       L"put mailitem#1.Body(VT_BSTR " + standins::SummaryText(length, digest.Value()) + L")");
  ExpectHandOff(result, events);
}

// The lookup lists the file, and the open that follows fails: the reader's
// failure, reported once, and nothing handed over.
void LockedMailFile() {
  const CaseFiles files(L"hard.mail.locked_by_another_program");
  const std::wstring path = files.Write(L"mail.txt", kWorkedExample);
  UniqueHandle lock(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  EXPECT_TRUE(lock.Valid()) << L"the file was opened without sharing";
  const Result result = Run(files, Client::Notes, std::nullopt);
  SCOPED_TRACE(JournalText(result));
  ExpectReaderFailure(result, Client::Notes, kPermissionDenied);
}

// Deleted while another program holds it open: still listed, no longer openable.
void DeletePending() {
  const CaseFiles files(L"hard.mail.deleted_while_open");
  const std::wstring path = files.Write(L"mail.txt", kWorkedExample);
  UniqueHandle holder(CreateFileW(path.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  FILE_DISPOSITION_INFO disposition{TRUE};
  EXPECT_TRUE(holder.Valid() &&
              SetFileInformationByHandle(holder.Get(), FileDispositionInfo, &disposition, sizeof disposition))
      << L"the file was marked for deletion";
  const Result result = Run(files, Client::Outlook, std::nullopt);
  SCOPED_TRACE(JournalText(result));
  ExpectReaderFailure(result, Client::Outlook, kPermissionDenied);
}

// A range after the first reads is locked by another program. Windows fails
// the read that reaches it: the reader's failure, with nothing handed over.
// Wine does not hold reads to byte-range locks, and the whole file arrives.
// Never a message built from the part read before the lock.
void ReadFailsPartWay() {
  const CaseFiles files(L"hard.mail.read_fails_part_way");
  std::string mail = "[ADDRESS]\r\nfirst@example.com\r\n[SUBJECT]\r\nRead so far\r\n[BODY]\r\n";
  while (mail.size() < 512 * 1024) mail += "a body line that fills the file past the first reads\r\n";
  mail += "[SUBJECT]\r\nRead to the end\r\n";
  const std::wstring path = files.Write(L"mail.txt", mail);
  UniqueHandle holder(
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  OVERLAPPED range{};
  range.Offset = 256 * 1024;
  EXPECT_TRUE(holder.Valid() &&
              LockFileEx(holder.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 4096, 0, &range))
      << L"a range of the file was locked";
  const Result result = Run(files, Client::Outlook, std::nullopt);
  UnlockFileEx(holder.Get(), 0, 4096, 0, &range);
  SCOPED_TRACE(JournalText(result));
  if (!result.run.boxes.empty()) {
    ExpectReaderFailure(result, Client::Outlook, kPermissionDenied);
    return;
  }
  const ReferenceFields fields = ReferenceRead(mail);
  EXPECT_EQ(fields.subject, u"Read to the end") << L"the reference read the whole file";
  ExpectHandOff(result, OutlookTable({.subject = fields.subject, .address = fields.address, .body = fields.body}));
}

// ------------------------------------------------------ command-line paths

// A drive letter no drive has.
std::wstring MissingDrive() {
  const DWORD drives = GetLogicalDrives();
  for (wchar_t letter = L'Q'; letter <= L'Y'; ++letter) {
    if ((drives & (1u << (letter - L'A'))) == 0) return std::wstring(1, letter) + L":";
  }
  return L"Q:";
}

// A path of more than 260 characters to an existing file, made through the
// \\?\ form so that making it does not depend on what is tested.
std::wstring LongPath(const CaseFiles& files, const std::wstring& name, std::string_view bytes) {
  const std::wstring path = wine_tests::MakeLongFolder(files.Folder()) + L"\\" + name;
  wine_tests::WriteBytes(L"\\\\?\\" + path, bytes);
  return path;
}

enum class Outcome { HandOff, Quiet, BadFileName };

struct TailCase {
  const wchar_t* name;
  Client client;
  // Writes what the case needs (the worked example is mail.txt) and gives the tail.
  std::wstring (*tail)(const CaseFiles& files);
  Outcome outcome;
};

constexpr TailCase kTailCases[] = {
    {L"system_file", Client::Outlook,
     [](const CaseFiles& files) { return files.Write(L"system.txt", kWorkedExample, FILE_ATTRIBUTE_SYSTEM); },
     Outcome::Quiet},
    {L"wildcards_matching_several", Client::Outlook,
     [](const CaseFiles& files) {
       files.Write(L"another.txt", kWorkedExample);
       return files.Path(L"*.txt");
     },
     Outcome::BadFileName},
    // A device is no file.
    {L"device_con", Client::Outlook, [](const CaseFiles&) { return std::wstring(L"CON"); }, Outcome::Quiet},
    {L"device_nul", Client::Notes, [](const CaseFiles&) { return std::wstring(L"NUL"); }, Outcome::Quiet},
    {L"device_com1", Client::Outlook, [](const CaseFiles&) { return std::wstring(L"COM1"); }, Outcome::Quiet},
    {L"named_pipe", Client::Outlook, [](const CaseFiles&) { return std::wstring(L"\\\\.\\pipe\\qz-no-such-pipe"); },
     Outcome::Quiet},
    {L"longer_than_260", Client::Outlook,
     [](const CaseFiles& files) { return LongPath(files, L"mail.txt", kWorkedExample); }, Outcome::HandOff},
    {L"long_path_form", Client::Outlook, [](const CaseFiles& files) { return L"\\\\?\\" + files.Path(L"mail.txt"); },
     Outcome::HandOff},
    {L"missing_drive", Client::Outlook, [](const CaseFiles&) { return MissingDrive() + L"\\jobs\\mail.txt"; },
     Outcome::Quiet},
    // A server that does not exist names no file: a quiet end, in bounded time.
    {L"unc_to_no_server", Client::Outlook,
     [](const CaseFiles&) { return std::wstring(L"\\\\qz-no-such-server\\jobs\\mail.txt"); }, Outcome::Quiet},
    {L"characters_windows_forbids", Client::Outlook, [](const CaseFiles& files) { return files.Path(L"mail|<>.txt"); },
     Outcome::Quiet},
    {L"quote_inside_the_name", Client::Outlook, [](const CaseFiles& files) { return files.Path(L"mail\".txt"); },
     Outcome::Quiet},
    {L"western_european_name", Client::Outlook,
     [](const CaseFiles& files) { return files.Write(L"Bestellung-M\u00FCller-\u20AC.txt", kWorkedExample); },
     Outcome::HandOff},
    {L"cjk_name", Client::Notes,
     [](const CaseFiles& files) { return files.Write(L"\u6CE8\u6587-\u53D7\u6CE8.txt", kWorkedExample); },
     Outcome::HandOff},
};

void TailTest(const TailCase& test) {
  const CaseFiles files(std::wstring(L"hard.tail.") + test.name);
  files.Write(L"mail.txt", kWorkedExample);
  const Result result = Run(files, test.client, std::nullopt, test.tail(files));
  SCOPED_TRACE(JournalText(result));
  switch (test.outcome) {
    case Outcome::HandOff:
      ExpectHandOff(result, TableOf(test.client, kWorkedMessage));
      break;
    case Outcome::Quiet:
      ExpectQuietEnd(result);
      break;
    case Outcome::BadFileName:
      ExpectReaderFailure(result, test.client, kBadFileName);
      break;
  }
}

// ------------------------------------------------------------- attachments

// Relative: attached, with the full path of the file in the current folder,
// which is neither the program's nor the mail client's.
enum class Attached { Yes, SkippedSilently, Relative };

struct AttachmentLine {
  const wchar_t* name;
  Client client;
  // Writes what the case needs and gives the attachment line.
  std::wstring (*line)(const CaseFiles& files);
  Attached outcome;
  // The file name the lookup finds where one is attached.
  const wchar_t* found = L"";
  // Test.txt as Notepad saves it after an edit: UTF-8 without mark, with
  // umlauts in the address and the greeting. Otherwise Windows-1252.
  bool notepad = false;
};

constexpr wchar_t kWesternEuropeanName[] = L"Bestellung-M\u00FCller-\u20AC.pdf";
// The attachment as Notepad users name it, with umlauts and a sharp s.
constexpr wchar_t kUmlautName[] = L"Gr\u00F6\u00DFe \u00FC.pdf";

std::wstring UmlautNamedFile(const CaseFiles& files) { return files.Write(kUmlautName, "%PDF-1.4"); }

constexpr AttachmentLine kAttachmentLines[] = {
    {L"system_file", Client::Outlook,
     [](const CaseFiles& files) { return files.Write(L"report.pdf", "%PDF-1.4", FILE_ATTRIBUTE_SYSTEM); },
     Attached::SkippedSilently},
    {L"device_nul", Client::Outlook, [](const CaseFiles&) { return std::wstring(L"NUL"); }, Attached::SkippedSilently},
    {L"device_com1_in_a_folder", Client::Notes, [](const CaseFiles& files) { return files.Path(L"COM1.pdf"); },
     Attached::SkippedSilently},
    {L"named_pipe", Client::Outlook, [](const CaseFiles&) { return std::wstring(L"\\\\.\\pipe\\qz-no-such-pipe"); },
     Attached::SkippedSilently},
    {L"longer_than_260", Client::Notes,
     [](const CaseFiles& files) { return LongPath(files, L"report.pdf", "%PDF-1.4"); }, Attached::Yes, L"report.pdf"},
    {L"missing_drive", Client::Outlook, [](const CaseFiles&) { return MissingDrive() + L"\\report.pdf"; },
     Attached::SkippedSilently},
    {L"unc_to_no_server", Client::Outlook,
     [](const CaseFiles&) { return std::wstring(L"\\\\qz-no-such-server\\share\\report.pdf"); },
     Attached::SkippedSilently},
    {L"western_european_name", Client::Notes,
     [](const CaseFiles& files) { return files.Write(kWesternEuropeanName, "%PDF-1.4"); }, Attached::Yes,
     kWesternEuropeanName},
    {L"relative_quorvel", Client::Notes,
     [](const CaseFiles& files) {
       files.MakeFolder(L"jobs");
       files.Write(L"jobs\\report.pdf", "%PDF-1.4");
       return std::wstring(L"jobs\\report.pdf");
     },
     Attached::Relative, L"report.pdf"},
    {L"relative_zembrik", Client::Outlook,
     [](const CaseFiles& files) {
       files.Write(L"report.pdf", "%PDF-1.4");
       return std::wstring(L"report.pdf");
     },
     Attached::Relative, L"report.pdf"},
    {L"notepad_utf8_quorvel", Client::Notes, UmlautNamedFile, Attached::Yes, kUmlautName, true},
    {L"notepad_utf8_zembrik", Client::Outlook, UmlautNamedFile, Attached::Yes, kUmlautName, true},
};

void AttachmentTest(const AttachmentLine& test) {
  const CaseFiles files(std::wstring(L"hard.attachment.") + test.name);
  const std::wstring path = test.line(files);
  const std::wstring address = test.notepad ? L"J\u00FCrgen M\u00FCller <mueller@example.com>" : L"Sales Team";
  const std::wstring greeting = test.notepad ? L"Gr\u00FC\u00DFe," : L"Dear all,";
  const std::wstring text = L"[ADDRESS]\r\n" + address + L"\r\n[SUBJECT]\r\nQuarterly figures\r\n[BODY]\r\n" +
                            greeting + L"\r\n\r\nthe figures are attached.\r\n[ATTACHMENT]\r\n" + path + L"\r\n";
  Scenario scenario{.standin = {.client = test.client},
                    .mail = wine_tests::Encoded(text, test.notepad ? CP_UTF8 : 1252)};
  std::optional<Attachment> attachment;
  if (test.outcome == Attached::Yes) attachment = FoundAttachment(path, test.found);
  if (test.outcome == Attached::Relative) {
    scenario.currentFolder = files.Folder();
    attachment = FoundAttachment(files.Path(path), test.found);
  }
  const Result result = Run(files, scenario);
  SCOPED_TRACE(JournalText(result));
  Message message = SimpleMessage(attachment);
  message.address = platform::win32::FromWide(address);
  message.body = platform::win32::FromWide(greeting + L"\r\rthe figures are attached.\r");
  ExpectHandOff(result, TableOf(test.client, message));
}

// A NUL in an attachment line would cut the path short: its lookup fails,
// after the line before it was attached.
void NulInAttachmentLine() {
  const CaseFiles files(L"hard.attachment.nul_inside_the_path");
  const std::wstring report = files.Write(L"report.pdf", "%PDF-1.4");
  const std::string mail = SimpleMail(report) + "[ATTACHMENT]\r\n" + Narrow(report) + std::string("\0.exe\r\n", 7);
  const Result result = Run(files, Client::Outlook, mail);
  SCOPED_TRACE(JournalText(result));
  Message message = SimpleMessage(FoundAttachment(report, L"report.pdf"));
  message.attachments.push_back({.path = platform::win32::FromWide(report) + std::u16string(u"\0.exe", 5)});
  // The lookup is not seen across processes: what had been made is released.
  ExpectFailedAt(result, OutlookTable(message), MakeFault(L"find", Fault::Kind::HResult, 0, std::nullopt, 2),
                 Client::Outlook, kBadFileName);
}

const bool registered = AddCases({
                            {L"hard.mail.body_200_megabytes", HugeBody},
                            {L"hard.mail.locked_by_another_program", LockedMailFile},
                            {L"hard.mail.deleted_while_open", DeletePending},
                            {L"hard.mail.read_fails_part_way", ReadFailsPartWay},
                            {L"hard.attachment.nul_inside_the_path", NulInAttachmentLine},
                        }) &&
                        AddRows(L"hard.mail.", MailCases(), MailTest) && AddRows(L"hard.tail.", kTailCases, TailTest) &&
                        AddRows(L"hard.attachment.", kAttachmentLines, AttachmentTest);

}  // namespace
}  // namespace e2e

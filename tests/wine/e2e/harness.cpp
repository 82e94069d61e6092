#include "harness.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>

#include "journal_text.h"
#include "message_window.h"
#include "platform/win32/owners.h"
#include "text.h"

namespace e2e {

namespace {

using platform::win32::UniqueHandle;

// Only catches a program that hangs: on a busy shared machine the 64-bit
// programs take more than a minute to hand a 200 MB body to a local server.
constexpr std::chrono::milliseconds kProgramTimeout{180000};
constexpr DWORD kServerEndMilliseconds = 10000;
// Five minutes; if another holder keeps the lock longer, TakeStandinLock gives up and returns
// null.
constexpr DWORD kLockWaitMilliseconds = 300000;

// Computed once on first call; every path below is built from it.
const std::wstring& BinFolder() {
  static const std::wstring folder = wine_tests::ModuleFolder();
  return folder;
}

std::wstring StandinFolder() { return BinFolder() + L"\\standins"; }

// The case's folder in the work folder, build/win64/e2e-work, which is made as needed.
std::wstring CaseFolder(std::wstring_view caseName) {
  wchar_t work[MAX_PATH * 2] = {};
  // Resolves the "..", so the work folder sits beside the bin folder. The buffer holds MAX_PATH *
  // 2 characters.
  GetFullPathNameW((BinFolder() + L"\\..\\e2e-work").c_str(), MAX_PATH * 2, work, nullptr);
  // Fails harmlessly when the folder already exists; only the work folder is made here, not the
  // case folder.
  CreateDirectoryW(work, nullptr);
  return std::wstring(work) + L"\\" + std::wstring(caseName);
}

// The local stand-in servers the journal saw start: "server-start Notes local pid=N".
std::vector<DWORD> LocalServers(const std::vector<std::wstring>& journal) {
  std::vector<DWORD> processes;
  for (const std::wstring& line : journal) {
    // Only lines that start "server-start " and also contain " local " count. From "server-start
    // Notes local pid=4120", the pid + 4 skip past "pid=" gives 4120, and wcstoul stops at the
    // first non-digit.
    if (!line.starts_with(L"server-start ") || line.find(L" local ") == std::wstring::npos) continue;
    const std::size_t pid = line.find(L"pid=");
    if (pid != std::wstring::npos)
      processes.push_back(static_cast<DWORD>(std::wcstoul(line.c_str() + pid + 4, nullptr, 10)));
  }
  return processes;
}

// The olk.exe stand-ins the journal saw start: "olk start pid=N".
std::vector<DWORD> OlkProcesses(const std::vector<std::wstring>& journal) {
  std::vector<DWORD> processes;
  for (const std::wstring& line : journal) {
    // 14 is the length of "olk start pid=", so the number is read from just after it.
    if (line.starts_with(L"olk start pid="))
      processes.push_back(static_cast<DWORD>(std::wcstoul(line.c_str() + 14, nullptr, 10)));
  }
  return processes;
}

// What the stand-in servers of the journal show, into the result.
void ReadStandinWindows(const std::vector<std::wstring>& journal, Result& result) {
  // The foreground window is taken once, before any server's windows are looked at. Each NOTES
  // window found overwrites the three flags, so the last one enumerated decides them.
  const HWND front = GetForegroundWindow();
  DWORD frontProcess = 0;
  GetWindowThreadProcessId(front, &frontProcess);
  result.foreground = L"\"" + WindowClass(front) + L"\" of pid " + std::to_wstring(frontProcess);
  for (const DWORD processId : LocalServers(journal)) {
    for (const HWND window : TopLevelWindowsOf(processId)) {
      if (WindowClass(window) == standins::kMessageWindowClass && IsWindowVisible(window)) ++result.standinWindowsLeft;
      if (WindowClass(window) != L"NOTES") continue;
      result.notesWindowFound = true;
      result.notesWindowMaximized = IsZoomed(window) != FALSE;
      // Also true when the foreground window is owned by the NOTES window, as a dialog of it would
      // be.
      result.notesWindowInFront = front == window || GetWindow(front, GW_OWNER) == window;
    }
  }
}

bool IsStandinWindow(HWND window) {
  const std::wstring name = WindowClass(window);
  return name == L"NOTES" || name == standins::kMessageWindowClass;
}

// Closes the windows of the stand-in processes and waits for each to end.
// Killing is the last resort: a server that is still alive with no window
// holds an object some client never released.
std::vector<std::wstring> EndServers(const std::vector<DWORD>& processes) {
  std::vector<std::wstring> problems;
  for (const DWORD processId : processes) {
    // OpenProcess fails for a process that has already ended, which is not a problem.
    UniqueHandle process(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, processId));
    if (!process.Valid()) continue;  // already ended
    for (const HWND window : TopLevelWindowsOf(processId)) {
      if (IsStandinWindow(window)) PostMessageW(window, WM_CLOSE, 0, 0);
    }
    if (WaitForSingleObject(process.Get(), kServerEndMilliseconds) != WAIT_OBJECT_0) {
      problems.push_back(L"stand-in server pid " + std::to_wstring(processId) +
                         L" did not end when its windows were closed: an object was never released");
      // Exit code 1, then a second bounded wait so the process is gone before the next case
      // registers again.
      TerminateProcess(process.Get(), 1);
      WaitForSingleObject(process.Get(), kServerEndMilliseconds);
    }
  }
  return problems;
}

// olk.exe's stand-ins end by themselves once they have stayed as long as asked.
std::vector<std::wstring> EndOlkStandins(const std::vector<DWORD>& processes, unsigned long staysMilliseconds) {
  std::vector<std::wstring> problems;
  for (const DWORD processId : processes) {
    UniqueHandle process(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, processId));
    if (!process.Valid()) continue;  // already ended
    // The full stay plus the usual margin. With olkStaysMilliseconds = 5000 this waits up to 15000
    // ms.
    if (WaitForSingleObject(process.Get(), staysMilliseconds + kServerEndMilliseconds) != WAIT_OBJECT_0) {
      problems.push_back(L"olk.exe's stand-in pid " + std::to_wstring(processId) + L" did not end by itself");
      TerminateProcess(process.Get(), 1);
      WaitForSingleObject(process.Get(), kServerEndMilliseconds);
    }
  }
  return problems;
}

// The MAPI stand-in a registry view names: this build's in the view of its
// bitness; in the other, the other build's (build/win32 beside build/win64)
// where that one is built, else none.
std::optional<std::wstring> MapiStandinFor(standins::RegistryView view) {
  // For the other bitness, the view picks the sibling build folder: win32 for Bits32, else win64.
  // The DLL path is resolved under bin\..\..\<build>\bin\standins. nullopt means that build is
  // absent, and that view then gets no default mail client.
  if (view == standins::kOwnRegistryView) return MapiStandinPath();
  const std::wstring otherBuild = view == standins::RegistryView::Bits32 ? L"win32" : L"win64";
  wchar_t path[MAX_PATH * 2] = {};
  GetFullPathNameW((BinFolder() + L"\\..\\..\\" + otherBuild + L"\\bin\\standins\\MapiStandin.dll").c_str(),
                   MAX_PATH * 2, path, nullptr);
  if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return path;
}

// The fallback mail clients as the setup asks, and nothing else.
bool RegisterFallbackClients(const StandinSetup& setup) {
  // Everything is removed first, so after this call only what the setup asks for is registered. An
  // empty setup therefore just clears.
  standins::RemoveDefaultMailClients();
  standins::UnregisterNewOutlook();
  bool registered = true;
  for (const standins::RegistryView view : standins::kRegistryViews) {
    const std::optional<std::wstring> dll = setup.defaultMailClient ? MapiStandinFor(view) : std::nullopt;
    // The call comes before "&& registered" so every view is still tried after one has failed.
    if (dll) registered = standins::SetDefaultMailClient(view, *dll) && registered;
  }
  if (setup.newOutlook) registered = standins::RegisterNewOutlook(OlkStandinPath()) && registered;
  return registered;
}

std::wstring StandinServerPath(Client client, standins::ServerKind kind) {
  const std::wstring name = client == Client::Notes ? L"NotesStandin" : L"OutlookStandin";
  return StandinFolder() + L"\\" + name + (kind == standins::ServerKind::Local ? L".exe" : L"Inproc.dll");
}

std::span<const standins::StandinClass> ClassesOf(Client client) {
  return client == Client::Notes ? standins::NotesClasses() : standins::OutlookClasses();
}

// The object a journal line names after "-> VT_DISPATCH " or "create X -> ".
std::optional<std::wstring> ObjectMade(const std::wstring& line) {
  // Lines marked injected never name a real object. 16 is the length of " -> VT_DISPATCH " and 4
  // that of " -> ". The name runs to the next space or to the end of the line, and must contain
  // '#', as "mailitem#1" does.
  if (line.ends_with(L"[injected]")) return std::nullopt;
  std::size_t at = line.find(L" -> VT_DISPATCH ");
  if (at != std::wstring::npos) {
    at += 16;
  } else if (line.starts_with(L"create ") && (at = line.find(L" -> ")) != std::wstring::npos) {
    at += 4;
  } else {
    return std::nullopt;
  }
  const std::wstring name = line.substr(at, line.find(L' ', at) - at);
  if (name.find(L'#') == std::wstring::npos) return std::nullopt;
  return name;
}

bool IsUnwantedResultObject(std::wstring_view name) {
  return name.starts_with(L"embeddedobject#") || name.starts_with(L"attachment#");
}

}  // namespace

CaseFiles::CaseFiles(std::wstring_view caseName) : ScratchFolder(CaseFolder(caseName)) {}

std::wstring ProgramPath(Client client) { return BinFolder() + L"\\" + ProgramName(client) + L".exe"; }

std::wstring BinPath(std::wstring_view name) { return BinFolder() + L"\\" + std::wstring(name); }

std::wstring MapiStandinPath() { return StandinFolder() + L"\\MapiStandin.dll"; }
std::wstring OlkStandinPath() { return StandinFolder() + L"\\newoutlook\\olk.exe"; }

// Splits on '\n' only, so a '\r' before it stays in the line. Empty lines in the middle are kept,
// and a final newline adds no empty last line. For "a\n\nb" the result is "a", "" and "b"; an
// empty or missing file gives no lines.
std::vector<std::wstring> ReadLines(const std::wstring& path) {
  std::vector<std::wstring> lines;
  const std::wstring text = wine_tests::FromUtf8(wine_tests::ReadBytes(path));
  for (std::size_t start = 0, end = 0; start < text.size(); start = end + 1) {
    end = std::min(text.find(L'\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

std::wstring ProgramName(Client client) { return client == Client::Notes ? L"Quorvel" : L"Zembrik"; }

StandinLock TakeStandinLock() {
  // The named mutex is shared with every other process using this name; CreateMutexW opens it if
  // it already exists. Null is returned when it cannot be made or the wait times out.
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, L"qz-standin-settings");
  if (mutex == nullptr) return nullptr;
  const DWORD waited = WaitForSingleObject(mutex, kLockWaitMilliseconds);
  // An abandoned lock was held by a test that died: ours now.
  if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return StandinLock(mutex);
  CloseHandle(mutex);
  return nullptr;
}

StandinSession::StandinSession(const CaseFiles& files, const StandinSetup& setup)
    : olkStaysMilliseconds_(setup.olkStaysMilliseconds),
      journalPath_(files.Path(L"journal.txt")),
      settingsPath_(StandinFolder() + L"\\" + std::wstring(standins::kSettingsFileName)) {
  const std::span<const standins::StandinClass> classes = ClassesOf(setup.client);
  // A present but empty class list unregisters all of the client's classes and counts as success.
  // An absent list registers with an empty list against the chosen server kind.
  if (setup.classes && setup.classes->empty()) {
    standins::UnregisterClasses(classes);
    registered_ = true;
  } else {
    registered_ = standins::RegisterClasses(classes, setup.classes.value_or(std::vector<std::wstring>{}),
                                            StandinServerPath(setup.client, setup.server), setup.server);
  }
  // registered_ is combined after each step, so every step runs even when an earlier one failed.
  registered_ = RegisterFallbackClients(setup) && registered_;
  // Removes the previous run's journal so Journal() sees only this session's lines.
  DeleteFileW(journalPath_.c_str());
  standins::Settings settings;
  settings.journalPath = journalPath_;
  settings.notesWindow = setup.notesWindow;
  settings.olkStaysMilliseconds = setup.olkStaysMilliseconds;
  settings.faults = setup.faults;
  registered_ = standins::WriteSettingsFile(settingsPath_, settings) && registered_;
}

StandinSession::~StandinSession() { End(); }

std::vector<std::wstring> StandinSession::Journal() const { return ReadLines(journalPath_); }

std::vector<std::wstring> StandinSession::End() {
  if (ended_) return {};
  ended_ = true;
  const std::vector<std::wstring> journal = Journal();
  std::vector<std::wstring> problems = EndServers(LocalServers(journal));
  for (std::wstring& problem : EndOlkStandins(OlkProcesses(journal), olkStaysMilliseconds_)) {
    problems.push_back(std::move(problem));
  }
  RegisterFallbackClients({});
  DeleteFileW(settingsPath_.c_str());
  return problems;
}

Result Run(const CaseFiles& files, const Scenario& scenario) {
  Result result;
  // Written before the session so the mail file exists when the program starts.
  if (scenario.mail) files.Write(L"mail.txt", *scenario.mail);
  StandinSession standin(files, scenario.standin);
  if (!standin.Registered()) result.cleanupProblems.push_back(L"could not set the stand-in up");

  const std::wstring program = ProgramPath(scenario.standin.client);
  // Only the program path is quoted; the tail, by default the mail file's path, is passed
  // unchanged, so the cases control its quoting.
  result.run = RunProgram(program, L"\"" + program + L"\" " + scenario.tail.value_or(files.Path(L"mail.txt")),
                          kProgramTimeout, scenario.currentFolder ? scenario.currentFolder->c_str() : nullptr);

  // Read before End, which closes these windows.
  ReadStandinWindows(standin.Journal(), result);
  for (std::wstring& problem : standin.End()) result.cleanupProblems.push_back(std::move(problem));
  // Read again after End so lines written while the servers shut down, such as releases, are
  // included.
  result.journal = standin.Journal();
  return result;
}

Result Run(const CaseFiles& files, Client client, std::optional<std::string> mail, std::optional<std::wstring> tail) {
  return Run(files, {.standin = {.client = client}, .mail = std::move(mail), .tail = std::move(tail)});
}

bool WaitForMessageWindow() {
  // Polls up to 300 times at 100 ms, so roughly thirty seconds. Once a visible message window
  // appears it waits one more second before reporting success.
  for (int attempt = 0; attempt < 300; ++attempt) {
    for (const HWND window : TopLevelWindows()) {
      if (WindowClass(window) == standins::kMessageWindowClass && IsWindowVisible(window)) {
        Sleep(1000);
        return true;
      }
    }
    Sleep(100);
  }
  return false;
}

void RegisterAllStandins() {
  const StandinLock lock = TakeStandinLock();
  // Both clients' classes are registered as local servers while the lock is held.
  for (const Client client : {Client::Notes, Client::Outlook}) {
    standins::RegisterClasses(ClassesOf(client), {}, StandinServerPath(client, standins::ServerKind::Local),
                              standins::ServerKind::Local);
  }
}

// Returns a process exit code: 1 when registering or writing the settings failed, otherwise 0.
// Unregistering clears the fallback clients and deletes the settings file.
int RegisterFallbackClientsByHand(bool registering) {
  const StandinLock lock = TakeStandinLock();
  const std::wstring settingsPath = StandinFolder() + L"\\" + std::wstring(standins::kSettingsFileName);
  if (!registering) {
    RegisterFallbackClients({});
    DeleteFileW(settingsPath.c_str());
    return 0;
  }
  standins::Settings settings;
  settings.journalPath = StandinFolder() + L"\\journal.txt";
  if (!RegisterFallbackClients({.defaultMailClient = true, .newOutlook = true}) ||
      !standins::WriteSettingsFile(settingsPath, settings)) {
    return 1;
  }
  std::fputs(wine_tests::ToUtf8(L"the stand-ins journal into " + settings.journalPath + L"\n").c_str(), stdout);
  return 0;
}

int CloseStandinWindows() {
  const StandinLock lock = TakeStandinLock();
  std::set<DWORD> processes;
  for (const HWND window : TopLevelWindows()) {
    if (!IsStandinWindow(window)) continue;
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    processes.insert(processId);
  }
  const std::vector<std::wstring> problems = EndServers({processes.begin(), processes.end()});
  for (const std::wstring& problem : problems) std::fputs(wine_tests::ToUtf8(problem + L"\n").c_str(), stdout);
  // 1 when any server had to be terminated.
  return problems.empty() ? 0 : 1;
}

std::vector<std::wstring> ClientEvents(const std::vector<std::wstring>& journal) {
  static constexpr std::wstring_view kEventPrefixes[] = {L"create ", L"lookup ", L"call ",  L"call|get ", L"get ",
                                                         L"put ",    L"putref ", L"invoke", L"release "};
  std::vector<std::wstring> events;
  for (std::wstring line : journal) {
    // "invoke" has no trailing space, so it also matches longer words that begin with it.
    if (std::ranges::none_of(kEventPrefixes, [&](std::wstring_view prefix) { return line.starts_with(prefix); })) {
      continue;
    }
    if (line.starts_with(L"release ") && IsUnwantedResultObject(std::wstring_view(line).substr(8))) continue;
    // 12 is the length of " -> VT_EMPTY".
    if (line.ends_with(L" -> VT_EMPTY")) line.resize(line.size() - 12);
    // A line that made an attachment or embedded object is cut at " -> ", so the object's numbered
    // name never appears among the events.
    if (const std::optional<std::wstring> made = ObjectMade(line); made && IsUnwantedResultObject(*made)) {
      line.resize(line.find(L" -> "));
    }
    events.push_back(line);
  }
  return events;
}

// Counts by occurrence: a name made twice and released once is reported once. When a server dies,
// each object it made uses up one matching release if there is one, and is then forgotten.
std::vector<std::wstring> UnreleasedObjects(const std::vector<std::wstring>& journal) {
  // Names restart with each server: count them rather than match them once.
  std::vector<std::wstring> made;
  std::multiset<std::wstring> released;
  for (const std::wstring& line : journal) {
    if (const std::optional<std::wstring> name = ObjectMade(line)) made.push_back(*name);
    if (line.starts_with(L"release ")) released.insert(line.substr(8));
    // A server that died took its objects with it.
    if (line.starts_with(L"server-dies ")) {
      for (const std::wstring& name : made) {
        if (const auto found = released.find(name); found != released.end()) released.erase(found);
      }
      made.clear();
    }
  }
  std::vector<std::wstring> unreleased;
  for (const std::wstring& name : made) {
    const auto found = released.find(name);
    if (found == released.end())
      unreleased.push_back(name);
    else
      released.erase(found);
  }
  return unreleased;
}

std::vector<std::wstring> LinesStartingWith(const std::vector<std::wstring>& journal, std::wstring_view prefix) {
  std::vector<std::wstring> lines;
  for (const std::wstring& line : journal) {
    if (line.starts_with(prefix)) lines.push_back(line);
  }
  return lines;
}

std::wstring Bstr(std::wstring_view text) { return L"VT_BSTR " + standins::JournalText(text); }
std::wstring BstrRef(std::wstring_view text) { return L"VT_BYREF|VT_BSTR " + standins::JournalText(text); }

std::wstring SystemText(HRESULT result) {
  wchar_t text[1024] = {};
  // Language 0 lets the system choose. On failure the length is 0 and the result is empty.
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                      static_cast<DWORD>(result), 0, text, 1024, nullptr);
  std::wstring description(text, length);
  while (!description.empty() && (description.back() == L'\n' || description.back() == L'\r')) description.pop_back();
  return description;
}

}  // namespace e2e

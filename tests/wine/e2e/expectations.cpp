#include "expectations.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "platform/win32/wide_text.h"
#include "same_name.h"
#include "text.h"

namespace e2e {

namespace {

using oracles::Argument;
using oracles::Step;

using platform::win32::ToWide;

// The stand-in numbers the objects of each kind in the order it makes them:
// database#1, attachments#2. The window activation's session is the first;
// the composer's comes after it.
class ObjectNames {
 public:
  // Keeps a reference, so the table must outlive the names.
  explicit ObjectNames(const CallTable& table) : table_(table) {}

  // Counts the object step makes, which its outcome names.
  void Made(const Step& step) {
    if (!step.makes.empty()) ++made_[step.makes];
  }

  // "activation" is always session#1 and "session" is the table's own name; any other role is
  // numbered by how many were made so far, 1 when none yet, so after two "attachments" it gives
  // attachments#2. The role is widened byte by byte.
  std::wstring Of(const std::string& role) const {
    if (role == "activation") return L"session#1";
    if (role == "session") return table_.session;
    const auto made = made_.find(role);
    return std::wstring(role.begin(), role.end()) + L"#" + std::to_wstring(made == made_.end() ? 1 : made->second);
  }

  const CallTable& Table() const { return table_; }

 private:
  const CallTable& table_;
  std::map<std::string, int> made_;
};

// The stand-in's class for a ProgID, in its own letter case.
std::wstring ClassOf(std::u16string_view progId) {
  // Takes the text after the first dot, or the whole ProgID when it has none (npos + 1 is 0):
  // "Outlook.Application" gives Application.
  const std::wstring name = ToWide(progId.substr(progId.find(u'.') + 1));
  for (const wchar_t* standinClass : {L"NotesSession", L"NotesUIWorkspace", L"Application"}) {
    if (standins::SameName(name, standinClass)) return standinClass;
  }
  return name;
}

std::wstring ValueText(const ObjectNames& names, const Argument& argument) {
  const CallTable& table = names.Table();
  switch (argument.kind) {
    case Argument::Kind::Int16:
      return L"VT_I2 " + std::to_wstring(argument.number);
    case Argument::Kind::String:
      return Bstr(ToWide(argument.text));
    case Argument::Kind::NullString:
      return table.nullString;
    case Argument::Kind::StringByRef:
      return BstrRef(ToWide(argument.text));
    case Argument::Kind::Boolean:
      // Any nonzero number is true, written as -1.
      return argument.number != 0 ? L"VT_BOOL -1" : L"VT_BOOL 0";
    case Argument::Kind::ObjectByRef:
      return L"VT_BYREF|VT_DISPATCH " + names.Of(argument.object);
  }
  // Reached only for a kind the switch does not list.
  return L"?";
}

// Only what crosses to the mail client reaches the stand-in's journal.
bool Seen(const Step& step) {
  using enum Step::Kind;
  // Steps of any other kind, such as the attachment's file lookup, leave no journal line.
  return step.kind == Create || step.kind == Call || step.kind == Get || step.kind == Set || step.kind == Release;
}

std::wstring Target(const Step& step) {
  // The name a fault targets, as in "create:Application".
  if (step.kind == Step::Kind::Create) return L"create:" + ClassOf(step.member);
  if (step.kind == Step::Kind::FindFile) return L"find";
  return ToWide(step.member);
}

std::wstring Line(const ObjectNames& names, const Step& step) {
  const std::wstring member = names.Of(step.object) + L"." + ToWide(step.member);
  switch (step.kind) {
    case Step::Kind::Create:
      return L"create " + ClassOf(step.member);
    case Step::Kind::Get:
      return L"get " + member + L"()";
    case Step::Kind::Set:
      // A put uses only the first argument, so a Set step needs one.
      return L"put " + member + L"(" + ValueText(names, step.arguments.front()) + L")";
    case Step::Kind::Release:
      return L"release " + names.Of(step.object);
    default:
      break;
  }
  // Calls, and any kind not handled above, list every argument; the address test leaves out the
  // separator before the first.
  std::wstring line = L"call " + member + L"(";
  for (const Argument& argument : step.arguments) {
    line += (&argument == &step.arguments.front() ? L"" : L", ") + ValueText(names, argument);
  }
  return line + L")";
}

// After names counted what step made.
std::wstring Outcome(const ObjectNames& names, const Step& step) {
  // Must run after names.Made for this step, so the new object gets its own number.
  if (step.makes.empty()) return L"";
  return (step.kind == Step::Kind::Create ? L" -> " : L" -> VT_DISPATCH ") + names.Of(step.makes);
}

std::vector<std::wstring> Events(const CallTable& table, const std::vector<Step>& steps, const standins::Fault* fault) {
  std::vector<std::wstring> events;
  ObjectNames names(table);
  for (const Step& step : steps) {
    if (!Seen(step)) continue;
    if (!step.failed) {
      // The line is taken before Made so arguments name objects as they were before this step, and
      // the outcome after it.
      const std::wstring line = Line(names, step);
      names.Made(step);
      events.push_back(line + Outcome(names, step));
      continue;
    }
    events.push_back(fault->kind == standins::Fault::Kind::UnknownName
                         ? L"lookup " + names.Of(step.object) + L"." + ToWide(step.member) +
                               L" -> DISP_E_UNKNOWNNAME [injected]"
                         : Line(names, step) + L" -> *");
    // A client that died sees nothing more, releases included.
    if (standins::Dies(fault->kind)) break;
  }
  return events;
}

void ExpectNoBox(const Result& result) {
  for (const MessageBoxSeen& box : result.run.boxes) {
    ADD_FAILURE() << L"unexpected box: " + box.title + L": " + box.text;
  }
}

}  // namespace

std::vector<std::wstring> SuccessEvents(const CallTable& table) { return Events(table, table.steps, nullptr); }

std::size_t RowOf(const CallTable& table, const standins::Fault& fault) {
  int seen = 0;
  for (std::size_t i = 0; i < table.steps.size(); ++i) {
    // An occurrence below 1 counts as 1; with occurrence 2 for "Subject" this returns the index of
    // the second Subject step.
    if (standins::SameName(Target(table.steps[i]), fault.target) && ++seen == std::max(fault.occurrence, 1)) return i;
  }
  // One past the end when no step matches, which every caller checks.
  return table.steps.size();
}

std::vector<std::wstring> FailureEvents(const CallTable& table, std::size_t failing, const standins::Fault& fault) {
  return Events(table, oracles::FailedAt(table.steps, failing, u""), &fault);
}

std::wstring CallLine(const CallTable& table, std::size_t step) {
  ObjectNames names(table);
  // Replays what the earlier steps made, leaving out the step itself, so its numbering matches the
  // journal and no outcome is added.
  for (std::size_t before = 0; before < step; ++before) names.Made(table.steps[before]);
  return Line(names, table.steps[step]);
}

void ExpectEvents(const Result& result, const std::vector<std::wstring>& expected) {
  const std::vector<std::wstring> actual = ClientEvents(result.journal);
  std::vector<std::wstring> matched = expected;
  // Each starred expected line is swapped for the actual line it prefixes; comparing the whole
  // vectors afterwards also reports missing or extra calls.
  for (std::size_t i = 0; i < matched.size() && i < actual.size(); ++i) {
    if (matched[i].ends_with(L"*") &&
        actual[i].starts_with(std::wstring_view(matched[i]).substr(0, matched[i].size() - 1))) {
      matched[i] = actual[i];
    }
  }
  EXPECT_EQ(actual, matched) << L"calls the stand-in received";
}

void ExpectCriticalBox(const Result& result, Client client, const std::wstring& text) {
  EXPECT_EQ(result.run.boxes.size(), 1u) << L"number of message boxes";
  // The count was already checked; this only avoids front() on no boxes, and with several boxes
  // only the first is inspected.
  if (result.run.boxes.empty()) return;
  const MessageBoxSeen& box = result.run.boxes.front();
  EXPECT_EQ(box.text, text) << L"box text";
  EXPECT_EQ(box.title, ProgramName(client)) << L"box title";
  // Icons are compared by name so a mismatch reads as words.
  EXPECT_EQ(IconName(box.icon), IconName(BoxIcon::Critical)) << L"box icon";
  EXPECT_EQ(box.buttons, std::vector<std::wstring>{L"OK"}) << L"buttons";
}

void ExpectCleanEnd(const Result& result, DWORD exitCode) {
  EXPECT_TRUE(result.run.started) << L"the program started";
  EXPECT_TRUE(result.run.ended) << L"the program ended by itself";
  EXPECT_EQ(result.run.exitCode, exitCode) << L"exit code";
  // Each object the journal shows unreleased, and each clean-up problem, is its own failure.
  for (const std::wstring& object : UnreleasedObjects(result.journal)) ADD_FAILURE() << L"never released: " + object;
  for (const std::wstring& problem : result.cleanupProblems) ADD_FAILURE() << problem;
}

void ExpectHandOff(const Result& result, const std::vector<std::wstring>& events) {
  ExpectEvents(result, events);
  ExpectNoBox(result);
  ExpectCleanEnd(result);
}

void ExpectFailedAt(const Result& result, const CallTable& table, const standins::Fault& fault, Client client,
                    const std::wstring& box, DWORD exitCode) {
  const std::size_t row = RowOf(table, fault);
  EXPECT_LT(row, table.steps.size()) << L"the fault names a step of the run";
  if (row < table.steps.size()) ExpectEvents(result, FailureEvents(table, row, fault));
  ExpectCriticalBox(result, client, box);
  ExpectCleanEnd(result, exitCode);
}

void ExpectHandOff(const Result& result, const CallTable& table) { ExpectHandOff(result, SuccessEvents(table)); }

void ExpectQuietEnd(const Result& result) {
  ExpectNoBox(result);
  // Exit code 2 and an empty journal show the run stopped before any mail client was created.
  ExpectCleanEnd(result, 2);
  EXPECT_TRUE(result.journal.empty()) << L"no mail client was started";
}

void ExpectReaderFailure(const Result& result, Client client, const std::wstring& message) {
  ExpectCriticalBox(result, client, message);
  EXPECT_TRUE(result.run.ended) << L"the program ended by itself";
  EXPECT_EQ(result.run.exitCode, 1) << L"exit code";
  EXPECT_TRUE(result.journal.empty()) << L"no mail client was started";
}

std::wstring GeneralMessage(long number, const std::wstring& description) {
  // The number is signed: kBusyHresult 0x8001010A prints as -2147417846.
  return L"Error: " + std::to_wstring(number) + L" " + description;
}

std::wstring GeneralMessage(const oracles::DocumentedError& error) { return ToWide(oracles::ErrorBox(error)); }

standins::Fault MakeFault(std::wstring target, standins::Fault::Kind kind, long number,
                          std::optional<std::wstring> description, int occurrence) {
  // hasDescription keeps an absent description apart from an empty one.
  return {.target = std::move(target),
          .occurrence = occurrence,
          .kind = kind,
          .number = number,
          .hasDescription = description.has_value(),
          .description = description.value_or(L"")};
}

std::wstring JournalText(const std::vector<std::wstring>& journal) {
  std::wstring text = L"journal:";
  for (const std::wstring& line : journal) text += L"\n        " + line;
  return text;
}

std::wstring JournalText(const Result& result) {
  std::wstring text = JournalText(result.journal);
  for (const MessageBoxSeen& box : result.run.boxes) {
    text += L"\n      box: [" + box.title + L"] [" + box.text + L"] " + IconName(box.icon);
  }
  // Without a start there is no exit code, so the CreateProcessW error is shown.
  if (!result.run.started) {
    text += L"\n      not started: CreateProcessW error " + std::to_wstring(result.run.startError);
  } else {
    text += L"\n      exit code " + std::to_wstring(result.run.exitCode) + L" after " +
            std::to_wstring(result.run.seconds) + L" s";
  }
  return text;
}

bool AddCases(std::vector<TestCase> cases) {
  // Wraps one body so it can run as a GoogleTest test.
  class Case : public testing::Test {
   public:
    explicit Case(std::function<void()> body) : body_(std::move(body)) {}
    void TestBody() override { body_(); }

   private:
    std::function<void()> body_;
  };
  for (TestCase& one : cases) {
    // "hard.mail.binary_garbage" runs as HardMail.binary_garbage.
    std::string suite;
    std::string name = wine_tests::ToUtf8(one.name);
    // Every dotted part but the last is capitalized and appended to the suite: "busy.too_long"
    // gives suite Busy and test too_long; a name with no dot gets an empty suite.
    for (std::size_t dot = name.find('.'); dot != std::string::npos; dot = name.find('.')) {
      suite += static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))) + name.substr(1, dot - 1);
      name.erase(0, dot + 1);
    }
    // The body is moved into the factory, and each test object gets its own copy of it.
    testing::RegisterTest(suite.c_str(), name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                          [body = std::move(one.run)]() -> testing::Test* { return new Case(body); });
  }
  // Returns true so a call can initialize a namespace-scope bool, which runs it before main.
  return true;
}

}  // namespace e2e

/*
 * Builds the expected step lists for the two composer runs and, from a complete run, the run that
 * fails at a given step. The small helpers at the top each make one Step or Argument. NotesRun and
 * OutlookRun append those in the order the composer acts, and LookUp adds the file lookup for each
 * attachment. FailedAt cuts a complete run at the failing step and keeps only the later releases
 * of objects still held then: the releases that are not at the exit point go before the box, and
 * the exit-point releases go after it.
 */
#include "composers.h"

#include <algorithm>

namespace oracles {
namespace {

Argument Int16(int value) { return {.kind = Argument::Kind::Int16, .number = value}; }
Argument String(std::u16string text) { return {.kind = Argument::Kind::String, .text = std::move(text)}; }
Argument Boolean(bool value) { return {.kind = Argument::Kind::Boolean, .number = value ? 1 : 0}; }

// The role in makes is what FailedAt counts as held once this step has run before the failing one.
Step Create(std::u16string progId, std::string makes) {
  return {.kind = Step::Kind::Create, .member = std::move(progId), .makes = std::move(makes)};
}

// makes defaults to empty, so a call that gives back no object adds nothing to what FailedAt
// counts as held.
Step Call(std::string object, std::u16string member, std::vector<Argument> arguments, std::string makes = {}) {
  return {.kind = Step::Kind::Call,
          .object = std::move(object),
          .member = std::move(member),
          .arguments = std::move(arguments),
          .makes = std::move(makes)};
}

Step Set(std::string object, std::u16string member, Argument value) {
  return {.kind = Step::Kind::Set,
          .object = std::move(object),
          .member = std::move(member),
          .arguments = {std::move(value)}};
}

// atExit decides on which side of the box FailedAt puts this release: false before it, true after
// it.
Step Release(std::string object, bool atExit = false) {
  return {.kind = Step::Kind::Release, .object = std::move(object), .atExit = atExit};
}

Step Find(const Attachment& attachment) {
  return {.kind = Step::Kind::FindFile, .member = attachment.path, .text = attachment.name};
}

// The lookup of an attachment and, where it names a file, the path the
// client gets for it.
Argument LookUp(std::vector<Step>& steps, const Attachment& attachment) {
  // The FindFile step always comes first. A FullPath step follows only when the lookup found a
  // name and the path was relative. The client gets the full path when there is one, else the path
  // as given. Example: path a.txt with name a.txt and fullPath C:\m\a.txt gives FindFile, FullPath
  // and the by-reference argument C:\m\a.txt.
  steps.push_back(Find(attachment));
  if (!attachment.name.empty() && !attachment.fullPath.empty()) {
    steps.push_back({.kind = Step::Kind::FullPath, .member = attachment.path, .text = attachment.fullPath});
  }
  return {.kind = Argument::Kind::StringByRef,
          .text = attachment.fullPath.empty() ? attachment.path : attachment.fullPath};
}

}  // namespace

bool CanFail(const Step& step) {
  using enum Step::Kind;
  // Release, Pump, FindWindow, ShowWindow, Foreground, FullPath and Box are outside this set, so a
  // test never makes them fail.
  return step.kind == Create || step.kind == Call || step.kind == Get || step.kind == Set || step.kind == FindFile;
}

std::vector<Step> FailedAt(const std::vector<Step>& complete, std::size_t failing, std::u16string box) {
  // Keeps steps 0 through failing, the failing step included; failing 2 keeps three steps. failing
  // must be below complete.size().
  std::vector<Step> steps(complete.begin(), complete.begin() + static_cast<std::ptrdiff_t>(failing) + 1);
  steps.back().failed = true;
  std::vector<std::string> held;
  // Counts roles made before the failing step, minus those already released. The failing step's
  // own makes is left out, since its object was never given.
  for (std::size_t i = 0; i < failing; ++i) {
    if (!complete[i].makes.empty()) held.push_back(complete[i].makes);
    if (complete[i].kind == Step::Kind::Release) std::erase(held, complete[i].object);
  }
  const auto releases = [&](bool atExit) {
    for (std::size_t i = failing + 1; i < complete.size(); ++i) {
      const Step& step = complete[i];
      // A later release counts only if its role is held. Example: an OutlookRun run failing at
      // CreateItem (step 1) holds only application, so its result is Create, the failed
      // CreateItem, the box, then the exit release of application; the release of mailitem is
      // dropped.
      if (step.kind == Step::Kind::Release && step.atExit == atExit && std::ranges::count(held, step.object) > 0) {
        steps.push_back(step);
      }
    }
  };
  releases(false);
  steps.push_back({.kind = Step::Kind::Box, .text = std::move(box)});
  releases(true);
  return steps;
}

std::vector<Step> NotesRun(const Message& memo) {
  // The activation: its session, two pumps, then a search for the window class NOTES.
  std::vector<Step> steps = {Create(u"Notes.NotesSession", "activation"),
                             {.kind = Step::Kind::Pump},
                             {.kind = Step::Kind::Pump},
                             {.kind = Step::Kind::FindWindow, .member = u"NOTES"}};
  // ShowWindow and Foreground are expected only when the activation finds the main window.
  if (memo.notesWindow) steps.insert(steps.end(), {{.kind = Step::Kind::ShowWindow}, {.kind = Step::Kind::Foreground}});
  // The activation object is released here and not at exit, so a failure after this step no longer
  // holds it.
  steps.push_back(Release("activation"));
  // The composer's own session: the ProgID in another letter case.
  steps.push_back(Create(u"Notes.Notessession", "session"));
  steps.push_back(Call("session", u"GETDATABASE", {String(u""), String(u"")}, "database"));
  steps.push_back(Call("database", u"OPENMAIL", {}));
  steps.push_back(Call("database", u"CreateDocument", {}, "document"));
  steps.push_back(Call("document", u"CREATERICHTEXTITEM", {String(u"Body")}, "richtext"));
  steps.push_back(Set("document", u"Subject", String(memo.subject)));
  steps.push_back(Set("document", u"SendTo", String(memo.address)));
  // No copy recipients send a NullString, while the blind copy below always goes as a String, even
  // when it is empty.
  steps.push_back(Set("document", u"CopyTo",
                      memo.copyTo.empty() ? Argument{.kind = Argument::Kind::NullString} : String(memo.copyTo)));
  steps.push_back(Set("document", u"BlindCopyTo", String(memo.blindCopyTo)));
  steps.push_back(Set("document", u"Body", String(memo.body)));
  for (const Attachment& attachment : memo.attachments) {
    // An empty path adds no step at all. An empty name adds only the lookup steps and no
    // embedding.
    if (attachment.path.empty()) continue;
    const Argument clientPath = LookUp(steps, attachment);
    if (attachment.name.empty()) continue;
    // The name given to Notes is looked up once more.
    steps.push_back(Find(attachment));
    steps.push_back(Call("richtext", u"EMBEDOBJECT", {Int16(1454), String(u""), clientPath, String(attachment.name)}));
  }
  steps.push_back(Create(u"Notes.NotesUIWorkspace", "workspace"));
  steps.push_back(Call("workspace", u"EDITDOCUMENT",
                       {Boolean(true), {.kind = Argument::Kind::ObjectByRef, .object = "document"}}, "uidocument"));
  steps.push_back(Call("uidocument", u"GOTOFIELD", {String(u"Subject")}));
  steps.push_back(Release("uidocument"));
  // The exit releases come in this order. uidocument was released earlier, so it is not among
  // them.
  for (const char* object : {"session", "workspace", "document", "richtext", "database"}) {
    steps.push_back(Release(object, true));
  }
  return steps;
}

std::vector<Step> OutlookRun(const Message& item) {
  std::vector<Step> steps = {Create(u"Outlook.Application", "application"),
                             Call("application", u"CreateItem", {Int16(0)}, "mailitem"),
                             Set("mailitem", u"To", String(item.address))};
  // CC and BCC are set only when not empty, unlike in NotesRun.
  if (!item.copyTo.empty()) steps.push_back(Set("mailitem", u"CC", String(item.copyTo)));
  if (!item.blindCopyTo.empty()) steps.push_back(Set("mailitem", u"BCC", String(item.blindCopyTo)));
  steps.push_back(Set("mailitem", u"Subject", String(item.subject)));
  steps.push_back(Set("mailitem", u"Body", String(item.body)));
  for (const Attachment& attachment : item.attachments) {
    if (attachment.path.empty()) continue;
    const Argument clientPath = LookUp(steps, attachment);
    if (attachment.name.empty()) continue;
    // The collection is fetched anew for each attachment and released straight after Add. A
    // failing Add therefore puts its release of attachments before the box.
    steps.push_back({.kind = Step::Kind::Get, .object = "mailitem", .member = u"Attachments", .makes = "attachments"});
    steps.push_back(Call("attachments", u"Add", {clientPath}));
    steps.push_back(Release("attachments"));
  }
  steps.push_back(Set("mailitem", u"ReadReceiptRequested", Boolean(false)));
  steps.push_back(Call("mailitem", u"Display", {}));
  // At exit the application is released before the mail item.
  steps.push_back(Release("application", true));
  steps.push_back(Release("mailitem", true));
  return steps;
}

}  // namespace oracles

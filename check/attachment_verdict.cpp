#include "check/attachment_verdict.h"

#include "check/report_text.h"
#include "platform/attachment_path.h"
#include "platform/failure.h"

namespace check {
namespace {

constexpr std::u16string_view kStartIn =
    u"The programs resolve it against their own current folder, a shortcut's or a scheduled task's \"Start in\": "
    u"write the full path to be independent of it.";

}  // namespace

std::u16string NoFileText(NoFile reason) {
  switch (reason) {
    case NoFile::Missing: return u"there is no such file (yet): write it before the mail file, and check its name";
    case NoFile::Folder: return u"it is a folder: name a file in it";
    case NoFile::Hidden: return u"it is a hidden file, which the programs skip: clear its Hidden attribute";
    case NoFile::SystemFile: return u"it is a system file, which the programs skip: clear its System attribute";
    case NoFile::Device: return u"it names a device (such as NUL, CON or COM1), not a file: rename the file";
    case NoFile::Pattern: return u"* and ? match no normal file here: write the file's exact name";
    case NoFile::BadName: return u"no file can have this name: check its characters";
    case NoFile::NoFolder: return u"a folder on its path does not exist: check the path";
    case NoFile::NoDrive:
      return u"its drive does not exist here: use a drive the job's user has (a mapped drive may be missing in a "
             u"scheduled task), or a \\\\server\\share path";
    case NoFile::NoServer: return u"its server does not exist or does not answer: check the name and the network";
    case NoFile::NoShare: return u"its server has no such share: check the share's name";
  }
  return u"the lookup finds no normal file there";
}

AttachmentVerdict JudgeAttachment(System& system, const std::u16string& attachment, std::size_t line) {
  if (attachment.empty()) return {};
  AttachmentVerdict verdict;
  const auto add = [&](Severity severity, std::u16string text) {
    verdict.findings.push_back({line, severity, std::move(text)});
  };
  const auto warn = [&](std::u16string text) { add(Severity::Warning, std::move(text)); };
  const auto note = [&](std::u16string text) { add(Severity::Note, std::move(text)); };
  const std::u16string quoted = Quoted(attachment);
  const bool relative = !platform::IsFullyQualified(attachment);
  const bool wildcard = attachment.find_first_of(u"*?") != std::u16string::npos;
  const std::u16string refused = u"the programs hand the pattern to the mail client as written, which refuses it: the "
                                 u"hand-off ends with an \"Error:\" box (exit code 4)";
  const auto fails = [&](const platform::Failure& failure) {
    const std::u16string box = platform::GeneralErrorText(failure);
    verdict.shown = u"the hand-off fails: \"" + box + u"\"";
    warn(u"looking up the attachment " + quoted + u" fails: the programs stop the hand-off with the box \"" + box +
         u"\" and exit code 4. " +
         (attachment.find(u'\0') != std::u16string::npos
              ? u"Remove the NUL character from the line."
              : u"Check the path, the rights to its folders and the drive."));
  };

  if (!system.LooksUpFiles()) {
    verdict.shown = u"not looked up on this system";
    if (attachment.find(u'\0') != std::u16string::npos) {
      fails(platform::MakeFailure(platform::RuntimeError::BadFileName));
      return verdict;
    }
    note(u"the attachment is not looked up on this system: MailFileCheck.exe on Windows tells whether the programs "
         u"attach " + quoted + u".");
    if (wildcard) {
      warn(u"the attachment " + quoted + u" holds * or ?: when it matches a file, " + refused +
           u"; when it matches none, the attachment is left out. Write the file's exact name.");
    }
    if (relative) note(u"the attachment " + quoted + u" is a relative path. " + std::u16string(kStartIn));
    return verdict;
  }

  platform::Desktop& desktop = system.Desktop();
  std::u16string found;
  std::u16string clientPath;
  try {
    found = desktop.FindFileName(attachment);
    if (!found.empty()) clientPath = platform::AttachmentPathForClient(desktop, attachment);
  } catch (...) {
    fails(platform::CurrentFailure());
    return verdict;
  }
  if (found.empty()) {
    const std::u16string why = system.WhyNoFile(attachment);
    verdict.shown = u"left out: " + why;
    warn(u"the attachment " + quoted + u" is left out: " + why +
         u". The message opens without it, and the programs say nothing (exit code 0).");
  } else {
    verdict.shown = u"attached as " + Quoted(clientPath);
    if (wildcard) {
      warn(u"the attachment " + quoted + u" holds * or ?: the lookup finds " + Quoted(found) + u", but " + refused +
           u". Write the file's exact name.");
    }
  }
  if (relative) {
    note(u"the attachment " + quoted + u" is a relative path, resolved here against the current folder " +
         system.CurrentFolder() + u". " + std::u16string(kStartIn));
  }
  return verdict;
}

}  // namespace check

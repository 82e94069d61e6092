/*
 * Judges one attachment line of a mail file as the programs would treat it, and turns the result
 * into the report's line plus findings. JudgeAttachment first rules out lines that can name no
 * file on any computer, through NamesNoFile. If the System offers an attachment lookup, it asks
 * that lookup for the file and for the path the mail client would get. Without one, it adds only
 * what can be told from the text. The local lambdas share the string shown, which each outcome
 * sets before it adds its finding, and that string is what the call returns.
 */
#include "check/attachment_verdict.h"

#include <algorithm>
#include <optional>

#include "check/report_text.h"
#include "platform/attachment_path.h"
#include "platform/exit_codes.h"
#include "platform/failure.h"

namespace check {
namespace {

using platform::DecimalDigits;

constexpr std::u16string_view kStartIn =
    u"The programs resolve it against their own current folder, a shortcut's or a scheduled task's \"Start in\": "
    u"write the full path to be independent of it.";

// "%USERPROFILE%", "%ProgramFiles(x86)%": a variable's name between two %.
bool HoldsVariable(std::u16string_view path) {
  // Each % is tried in turn as an opening. When the text up to the next % is not a name, that
  // closing % becomes the next opening. In "50% off %TEMP%", the first pair encloses " off ",
  // which holds blanks, so the search moves on and the second pair gives TEMP.
  for (std::size_t start = path.find(u'%'); start != std::u16string_view::npos;) {
    const std::size_t end = path.find(u'%', start + 1);
    // An unpaired % ends the search: "100%" holds no variable.
    if (end == std::u16string_view::npos) return false;
    const std::u16string_view name = path.substr(start + 1, end - start - 1);
    const auto inName = [](char16_t c) {
      return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
             c == u'(' || c == u')';
    };
    // An empty name, as in "%%", does not count.
    if (!name.empty() && std::all_of(name.begin(), name.end(), inName)) return true;
    start = end;
  }
  return false;
}

bool StartsWithScheme(std::u16string_view path) {
  for (const std::u16string_view scheme : {u"file:", u"http:", u"https:", u"ftp:"}) {
    // A path shorter than the scheme cannot start with it, and this test also keeps path[at]
    // within the path.
    if (path.size() < scheme.size()) continue;
    bool same = true;
    for (std::size_t at = 0; at < scheme.size(); ++at) {
      const char16_t c = path[at];
      // Only ASCII capitals of the path are lowered, and the schemes are written in small letters,
      // so "HTTP:" and "File:" match.
      same = same && (c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c) == scheme[at];
    }
    if (same) return true;
  }
  return false;
}

// Why an attachment line without NUL can name no file, whatever the file
// system holds: the programs take it as written, and no file's name is so.
std::optional<std::u16string> NamesNoFile(std::u16string_view attachment) {
  // The checks run in this order, and only the first that applies is given. A quoted line that
  // also holds a %NAME% gets the quote reason.
  if (attachment.find(u'"') != std::u16string_view::npos) {
    return u"it holds double quotes, which the programs take as part of the name, and no file's name holds them: "
           u"write the path without quotes, blanks and all";
  }
  if (HoldsVariable(attachment)) {
    return u"it holds a %NAME%, which nothing expands: write the path as it is on the computer that runs the "
           u"programs (the export can expand the variable itself)";
  }
  // all_of holds for a line of no characters, so an empty line gets this reason as well.
  if (std::all_of(attachment.begin(), attachment.end(), IsBlankOrTab)) {
    return u"it is only blanks or tabs, which name no file: remove the line";
  }
  if (StartsWithScheme(attachment)) {
    return u"it is a URL, which the programs take as a file name: write the file's path (C:\\... or "
           u"\\\\server\\share\\...)";
  }
  // Tab is below 0x20, so a tab in any line that is not only blanks and tabs is reported here as a
  // control character. The search runs on the line as given, but NamesNoFile is never called for a
  // line holding a NUL.
  const auto control = std::find_if(attachment.begin(), attachment.end(), [](char16_t c) { return c < 0x20; });
  if (control != attachment.end()) {
    return u"it holds the control character " + Shown(std::u16string_view(&*control, 1)) +
           u", which no file's name holds: remove it";
  }
  return std::nullopt;
}

}  // namespace

std::u16string JudgeAttachment(System& system, const std::u16string& attachment, std::size_t line,
                               FindingList& findings) {
  std::u16string shown;
  // kind: what the finding is about; a file of many attachments gives each kind in full three times.
  const auto add = [&](const char16_t* kind, Severity severity, std::u16string text) {
    // findings.Add receives the text as a callback that moves it out of this call's text
    // parameter.
    findings.Add(kind, line, severity, [&] { return std::move(text); });
  };
  const std::u16string quoted = Quoted(attachment);
  // where is inserted right after "is left out", so it is either empty or starts with a blank.
  const auto leftOut = [&](std::u16string_view where, const std::u16string& why) {
    shown = u"left out: " + why;
    add(u"an attachment left out", Severity::Warning,
        u"the attachment " + quoted + u" is left out" + std::u16string(where) + u": " + why +
            u". The message opens without it, and the programs say nothing (exit code " +
            DecimalDigits(platform::kExitHandedOff) + u").");
  };
  // A NUL fails the lookup before anything else is looked at.
  const bool nul = attachment.find(u'\0') != std::u16string::npos;
  // A line holding a NUL skips NamesNoFile and goes on to the lookup, or to the branch without
  // one, where it is reported as a failing lookup.
  if (const std::optional<std::u16string> why = nul ? std::nullopt : NamesNoFile(attachment)) {
    leftOut(u" on every computer", *why);
    return shown;
  }
  // front() and back() need a non-empty line. An empty line has already returned above, and a line
  // holding a NUL has at least that character.
  if (IsBlankOrTab(attachment.front()) || IsBlankOrTab(attachment.back())) {
    add(u"an attachment with blanks or tabs around it", Severity::Warning,
        u"the attachment " + quoted +
            u" starts or ends with blanks or tabs, which the programs keep as part of the "
            u"path: a file's name never starts with them, and the mail client may not take them off at the end. "
            u"Remove them.");
  }
  // Both branches below use these two flags, so they are worked out before the lookup is fetched.
  const bool relative = !platform::IsFullyQualified(attachment);
  const bool wildcard = attachment.find_first_of(u"*?") != std::u16string::npos;
  const std::u16string refused =
      u"the programs hand the pattern to the mail client as written, which refuses it: the "
      u"hand-off ends with an \"Error:\" box (exit code " +
      DecimalDigits(platform::kExitHandOffFailed) + u")";
  // The box text comes from the failure itself, and the advice depends on whether the line held a
  // NUL.
  const auto fails = [&](const platform::Failure& failure) {
    const std::u16string box = platform::GeneralErrorText(failure);
    shown = u"the hand-off fails: \"" + box + u"\"";
    add(u"an attachment whose lookup fails", Severity::Warning,
        u"looking up the attachment " + quoted + u" fails: the programs stop the hand-off with the box \"" + box +
            u"\" and exit code " + DecimalDigits(platform::kExitHandOffFailed) + u". " +
            (nul ? u"Remove the NUL character from the line."
                 : u"Check the path, the rights to its folders and the drive."));
  };
  const auto relativeNote = [&](std::u16string resolved) {
    add(u"a relative attachment path", Severity::Note,
        u"the attachment " + quoted + u" is a relative path" + resolved + u". " + std::u16string(kStartIn));
  };

  platform::AttachmentLookup* const lookup = system.Attachments();
  // Without a lookup, a NUL is still reported, as a BadFileName failure made here. Any other line
  // gets only a note, plus the warnings that need no file system.
  if (lookup == nullptr) {
    shown = u"not looked up on this system";
    if (nul) {
      fails(platform::MakeFailure(platform::RuntimeError::BadFileName));
      return shown;
    }
    add(u"an attachment not looked up", Severity::Note,
        u"the attachment is not looked up on this system: MailFileCheck.exe on Windows tells whether the programs "
        u"attach " +
            quoted + u".");
    // Here it is not known whether the pattern matches, so the warning covers both outcomes.
    if (wildcard) {
      add(u"an attachment with * or ?", Severity::Warning,
          u"the attachment " + quoted + u" holds * or ?: when it matches a file, " + refused +
              u"; when it matches none, the attachment is left out. Write the file's exact name.");
    }
    if (relative) relativeNote(u"");
    return shown;
  }

  std::u16string found;
  std::u16string clientPath;
  try {
    found = lookup->FindFileName(attachment);
    // The client's path is asked for only once a file has been found.
    if (!found.empty()) clientPath = platform::AttachmentPathForClient(*lookup, attachment);
  } catch (...) {
    // An exception from either call becomes the lookup-failure finding and returns before the
    // relative note.
    fails(platform::CurrentFailure());
    return shown;
  }
  if (found.empty()) {
    // where is empty here, because the system's reason applies to this computer only.
    leftOut(u"", system.WhyNoFile(attachment));
  } else {
    shown = u"attached as " + Quoted(clientPath);
    if (wildcard) {
      add(u"an attachment with * or ?", Severity::Warning,
          u"the attachment " + quoted + u" holds * or ?: the lookup finds " + Quoted(found) + u", but " + refused +
              u". Write the file's exact name.");
    }
  }
  // The relative note follows both a found and a missing file, and names the folder this lookup
  // resolved against.
  if (relative) relativeNote(u", resolved here against the current folder " + system.CurrentFolder());
  return shown;
}

}  // namespace check

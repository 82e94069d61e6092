#include "shell/form1.h"

#include "platform/command_line.h"

namespace shell {

void Form1::Form_Load() { view_.SetTxtEMailText(desktop_.ProgramFolder() + u"\\Test.txt"); }

void Form1::cmdSend_Click() {
  // "Copy as path" puts the path in double quotes; the message shows the box's text as typed.
  const std::u16string text = view_.txtEMailText();
  const std::u16string path(platform::WithoutEnclosingQuotes(text));
  if (path.empty()) return;
  if (!desktop_.FindFileName(path).empty()) {
    // How the hand-off ended is for a batch job; here the composer's box has told the user.
    mailfile::ReadMailFile(desktop_, path, [this](const mailfile::MailFields& fields) {
      return HandOffMessage(desktop_, program_, fields);
    });
    return;
  }
  desktop_.ShowMessage(u"File not found: " + text, platform::MessageStyle::Plain);
}

void Form1::cmdExit_Click() { view_.Unload(); }

void Form1::Form_DropFiles(const std::vector<DroppedItem>& dropped) {
  // The box holds one mail file's path: the first file of several, never a
  // folder. What it cannot take it refuses with a beep, and "Send" alone
  // acts on what it took.
  if (dropped.empty() || dropped.front().isFolder || dropped.front().path.empty()) {
    view_.Beep();
    return;
  }
  view_.TypeTxtEMailText(dropped.front().path);
  if (dropped.size() > 1) view_.Beep();
}

}  // namespace shell

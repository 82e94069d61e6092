/*
 * Windows entry point that runs the shell program named Zembrik with the Outlook hand-off as its
 * composer.
 */
#include <windows.h>

#include "outlook/send_with_outlook.h"
#include "shell/win32/run_program.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  static constexpr shell::Program kZembrik{u"Zembrik", u"Send Email with MS Outlook", outlook::SendWithOutlook,
                                           outlook::kOutlookNotInstalled};
  return shell::win32::RunProgram(kZembrik);
}

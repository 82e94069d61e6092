// MailFileCheck --clients: where each program would hand a message over on
// this computer, in the order the programs try the ways.
#include "check/mail_file_check.h"
#include "check/report_text.h"
#include "platform/exit_codes.h"
#include "platform/failure.h"

namespace check {
namespace {

using Dll = platform::DefaultMailClient::Dll;

// One program's route to its mail client. automationClass points at the member of MailClientsHere
// that holds what was found of that class here, and ProgramLine reads it with .*.
struct ProgramClient {
  std::u16string_view program;
  std::u16string_view client;
  // The class the program creates first, as its composer names it.
  std::u16string_view progId;
  std::optional<AutomationClassHere> MailClientsHere::*automationClass;
  std::u16string_view notInstalled;
};

// The order of the entries is the order of the report, one line per entry.
constexpr ProgramClient kPrograms[] = {
    {u"Quorvel", u"Lotus Notes", u"Notes.NotesSession", &MailClientsHere::notes, u"Lotus Notes is not installed!"},
    {u"Zembrik", u"Microsoft Outlook", u"Outlook.Application", &MailClientsHere::outlook,
     u"Microsoft Outlook is not installed!"},
};

std::u16string Bits(unsigned bits) { return platform::DecimalDigits(bits) + u"-bit"; }

// Why the default mail client cannot serve this build.
std::u16string WhyNot(const platform::DefaultMailClient& client, unsigned bits) {
  const std::u16string dll = Quoted(client.dllPath);
  // Loads gives empty text; ProgramLine calls WhyNot only for a client whose DLL does not load.
  switch (client.dll) {
    case Dll::NoneRegistered:
      return u"its key names no Simple MAPI DLL (DLLPath or DLLPathEx)";
    case Dll::Missing:
      return u"its Simple MAPI DLL " + dll + u" does not exist";
    case Dll::OtherBitness:
      // The advice names the other build: a 64-bit build is told to take the 32-bit one, any other
      // the 64-bit one.
      return u"its Simple MAPI DLL " + dll + u" is not " + Bits(bits) + u" as this build is: take the " +
             Bits(bits == 64 ? 32 : 64) + u" build";
    case Dll::NoProgramFile:
      return u"its Simple MAPI DLL " + dll + u" is no program file";
    case Dll::Loads:
      break;
  }
  return u"";
}

std::u16string ProgramLine(const ProgramClient& program, const MailClientsHere& clients) {
  const std::u16string line = std::u16string(program.program) + u": ";
  // A registered automation class settles the line at once. The fallbacks below are looked at only
  // without it.
  if (const std::optional<AutomationClassHere>& found = clients.*program.automationClass) {
    return line + std::u16string(program.client) + u", through its class " + std::u16string(program.progId) + u" " +
           found->classId + (found->inProcess ? u", in process from " : u", served by ") +
           (found->server.empty() ? u"(no server registered)" : found->server) + u".\n";
  }
  // why grows with each way ruled out, so the final line names every reason in turn.
  std::u16string why = u"no class " + std::u16string(program.progId) + u" here";
  const std::optional<platform::DefaultMailClient>& mail = clients.defaultMailClient;
  // A default mail client serves only when its DLL loads; for any other state WhyNot explains why
  // it cannot.
  if (mail && mail->dll == Dll::Loads) {
    return line + u"the default mail client " + Quoted(mail->name) + u", through Simple MAPI and " +
           Quoted(mail->dllPath) + u" (" + Bits(clients.bits) + u"), as there is " + why + u".\n";
  }
  why += mail
             ? u", and the default mail client " + Quoted(mail->name) + u" cannot serve: " + WhyNot(*mail, clients.bits)
             : std::u16string(u", and Windows names no default mail client");
  // The new Outlook is looked at only after both the class and Simple MAPI are ruled out.
  if (clients.newOutlook) {
    return line + u"the new Outlook, " + Quoted(*clients.newOutlook) +
           u", given the message as an .eml file, as there is " + why + u".\n";
  }
  // With no way left, the line quotes the message box and the exit code the programs end with.
  return line + u"nothing, as there is " + why + u", and the new Outlook is not registered: the programs show \"" +
         std::u16string(program.notInstalled) + u"\" (exit code " +
         platform::DecimalDigits(platform::kExitClientNotInstalled) + u").\n";
}

}  // namespace

std::u16string ClientsReport(const MailClientsHere& clients) {
  std::u16string report;
  for (const ProgramClient& program : kPrograms) report += ProgramLine(program, clients);
  return report;
}

}  // namespace check

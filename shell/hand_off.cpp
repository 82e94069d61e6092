/*
 * Tries the program's own composer first and, only where its client's class is missing, passes the
 * message to the other routes.
 */
#include "routes/routes.h"
#include "shell/program.h"

namespace shell {

platform::HandOff HandOffMessage(platform::Desktop& desktop, const Program& program,
                                 const mailfile::MailFields& fields) {
  const platform::HandOff outcome = program.composer(desktop, fields);
  if (outcome != platform::HandOff::ClientClassMissing) return outcome;
  return routes::HandOffElsewhere(desktop, fields, program.notInstalled);
}

}  // namespace shell

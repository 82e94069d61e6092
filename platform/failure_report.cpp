#include "platform/failure_report.h"

namespace platform {

HandOff ReportFailure(MessageBoxes& boxes, const Failure& failure, std::u16string_view notInstalledText) {
  if (failure.number == NumberOf(RuntimeError::CannotCreateObject)) {
    boxes.ShowMessage(notInstalledText, MessageStyle::Critical);
    return HandOff::ClientNotInstalled;
  }
  boxes.ShowMessage(GeneralErrorText(failure), MessageStyle::Critical);
  return HandOff::Failed;
}

void ReportUnhandled(MessageBoxes& boxes) noexcept {
  try {
    boxes.ShowMessage(GeneralErrorText(CurrentFailure()), MessageStyle::Critical);
  } catch (...) {
    // No memory left for the text, or no box to be had: nothing to tell it with.
  }
}

}  // namespace platform

/*
 * Summarizes each kind's repeats beyond those given in full as one finding, added after the full
 * ones, then clears the tallies and hands over all findings.
 */
#include "check/finding_list.h"

#include "check/report_text.h"
#include "platform/failure.h"

namespace check {

std::vector<Finding> FindingList::Take() {
  for (const auto& [kind, repeats] : repeats_) {
    // A kind added three times or fewer has no rest to summarize.
    if (repeats.rest == 0) continue;
    findings_.push_back({repeats.first, repeats.severity,
                         u"the same on " + Counted(repeats.rest, u"more line") + u", from line " +
                             platform::DecimalDigits(repeats.first) + u" to line " +
                             platform::DecimalDigits(repeats.last) + u": " + kind + u".",
                         repeats.rest});
  }
  repeats_.clear();
  return std::move(findings_);
}

}  // namespace check

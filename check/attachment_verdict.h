// What the programs do with a mail file's attachment line.
#pragma once

#include <cstddef>
#include <string>

#include "check/finding_list.h"
#include "check/mail_file_check.h"

namespace check {

// What the programs do with one attachment line: the report's line on it
// ("attached as ...", "left out: ..."), its findings added to findings.
// line: the line the attachment comes from.
std::u16string JudgeAttachment(System& system, const std::u16string& attachment, std::size_t line,
                               FindingList& findings);

}  // namespace check

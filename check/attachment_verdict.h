// What the programs do with a mail file's attachment line.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "check/mail_file_check.h"

namespace check {

// The report's line on the attachment and the findings.
struct AttachmentVerdict {
  std::u16string shown;
  std::vector<Finding> findings;
};

// line: the line the attachment comes from.
AttachmentVerdict JudgeAttachment(System& system, const std::u16string& attachment, std::size_t line);

}  // namespace check

// The findings on the lines of a mail file, made while the programs' own
// reader reads it.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "check/mail_file_check.h"
#include "mailfile/mail_file.h"

namespace check {

struct LineReading {
  std::optional<mailfile::MailFields> fields;  // none: the path names no mail file
  mailfile::Encoding encoding = mailfile::Encoding::Ansi;
  std::size_t bodyLines = 0;
  std::vector<std::size_t> attachmentLines;  // the line each attachment comes from
  std::set<mailfile::Section> sections;      // the sections the file has a marker of
  std::vector<Finding> findings;             // in the order found
};

// Reads the mail file at path as the programs do, and fails as they do.
LineReading ReadWithFindings(System& system, const std::u16string& path);

}  // namespace check

// The findings of one mail file, with a limit on a finding that repeats, so
// that any file's report stays readable: the first lines of a kind are given
// in full, the rest once, with their count and their first and last line.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "check/mail_file_check.h"

namespace check {

class FindingList {
 public:
  // kind: what the finding is about, in a few words ("a control character in
  // the text"); findings of the same kind count together. text() gives the
  // finding's text, asked for only where the finding is given in full.
  template <class Text>
  void Add(const std::u16string& kind, std::size_t line, Severity severity, Text text) {
    Repeats& repeats = repeats_[kind];
    if (repeats.given < kGivenInFull) {
      ++repeats.given;
      findings_.push_back({line, severity, text()});
      return;
    }
    if (repeats.rest == 0) repeats.first = line;
    repeats.last = line;
    repeats.severity = severity;
    ++repeats.rest;
  }

  // The findings given in full in the order added, then one for the rest of each kind.
  std::vector<Finding> Take();

 private:
  static constexpr std::size_t kGivenInFull = 3;
  struct Repeats {
    std::size_t given = 0;
    std::size_t rest = 0;
    std::size_t first = 0;
    std::size_t last = 0;
    Severity severity = Severity::Warning;
  };
  std::vector<Finding> findings_;
  std::map<std::u16string, Repeats> repeats_;
};

}  // namespace check

// Whether a file read in the ANSI code page was written in the console's
// code page instead (850 or 437, as cmd's echo and a batch file's > write
// it), told word by word: its words read as words there, letters only, but
// hold symbols or undefined bytes in the ANSI code page.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "check/mail_file_check.h"

namespace check {

class ConsoleCodePageGuess {
 public:
  explicit ConsoleCodePageGuess(System& system) : system_(system) {}

  // Each line of a file read in the ANSI code page, as the file holds it.
  void Line(std::size_t line, std::string_view bytes);

  struct Verdict {
    unsigned codePage;
    std::size_t line;        // of the sample word
    std::u16string written;  // the sample word in that code page
    std::u16string arrives;  // the same bytes in the ANSI code page
  };
  // The console code page the file looks written in, if any.
  std::optional<Verdict> Guess() const;

 private:
  static constexpr std::array<unsigned, 2> kCodePages = {850, 437};
  struct Evidence {
    std::size_t console = 0;  // words that read as words only in the console code page
    std::size_t ansi = 0;     // words that read as words only in the ANSI code page
    std::optional<Verdict> sample;
  };

  void Word(std::size_t line, std::string_view word);

  System& system_;
  std::size_t wordsLooked_ = 0;
  bool singleByteAnsi_ = true;
  std::array<Evidence, kCodePages.size()> evidence_{};
};

}  // namespace check

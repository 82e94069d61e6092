#include "check/console_code_page.h"

#include <algorithm>

namespace check {
namespace {

// Enough words with bytes above 0x7F to tell; the rest of a large file is not looked at.
constexpr std::size_t kWordsToLookAt = 200;

enum class Letter { None, Upper, Lower };

// The letters of the Latin and Greek characters the code pages 1252, 850 and
// 437 hold; anything else (a symbol, a box-drawing piece, a control
// character) is none.
Letter LetterOf(char16_t c) {
  if (c >= u'A' && c <= u'Z') return Letter::Upper;
  if (c >= u'a' && c <= u'z') return Letter::Lower;
  switch (c) {
    case u'\u0152':
    case u'\u0160':
    case u'\u0178':
    case u'\u017D':  // OE, S and Z with caron, Y with diaeresis
      return Letter::Upper;
    case u'\u00B5':
    case u'\u0131':
    case u'\u0153':
    case u'\u0161':
    case u'\u017E':
    case u'\u0192':  // micro, dotless i, oe, s and z with caron, f with hook
      return Letter::Lower;
    default:
      break;
  }
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return Letter::Upper;
  if (c >= 0xDF && c <= 0xFF && c != 0xF7) return Letter::Lower;
  if (c >= 0x391 && c <= 0x3A9) return Letter::Upper;
  if (c >= 0x3B1 && c <= 0x3C9) return Letter::Lower;
  return Letter::None;
}

// Letters only, and no capital after a small letter: "Gruesse" or "MUELLER"
// with their umlauts read so, but not "don't" read in 850 (its right quote
// becomes a capital AE), nor 1252's umlauts read in 850 (symbols there).
bool ReadsAsWord(std::u16string_view text) {
  Letter previous = Letter::None;
  for (const char16_t c : text) {
    const Letter letter = LetterOf(c);
    if (letter == Letter::None || (letter == Letter::Upper && previous == Letter::Lower)) return false;
    previous = letter;
  }
  return true;
}

bool InWord(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return value >= 0x80 || (value >= 'A' && value <= 'Z') || (value >= 'a' && value <= 'z');
}

}  // namespace

void ConsoleCodePageGuess::Line(std::size_t line, std::string_view bytes) {
  if (!singleByteAnsi_ || wordsLooked_ >= kWordsToLookAt) return;
  if (std::none_of(bytes.begin(), bytes.end(), [](char byte) { return static_cast<unsigned char>(byte) >= 0x80; })) {
    return;
  }
  for (std::size_t at = 0; at < bytes.size() && wordsLooked_ < kWordsToLookAt;) {
    if (!InWord(bytes[at])) {
      ++at;
      continue;
    }
    const std::size_t start = at;
    bool high = false;
    for (; at < bytes.size() && InWord(bytes[at]); ++at) high |= static_cast<unsigned char>(bytes[at]) >= 0x80;
    if (high) Word(line, bytes.substr(start, at - start));
  }
}

void ConsoleCodePageGuess::Word(std::size_t line, std::string_view word) {
  ++wordsLooked_;
  std::u16string ansi;
  system_.Files().AppendDecodedAnsi(ansi, word);
  if (ansi.size() != word.size()) {
    singleByteAnsi_ = false;  // the guess compares byte for byte
    return;
  }
  const bool readsInAnsi = ReadsAsWord(ansi);
  // Inside the word, where a symbol is no punctuation: an ellipsis after a
  // word, or a quote before one, says nothing.
  bool symbolInside = false;
  for (std::size_t at = 1; at + 1 < word.size(); ++at) {
    symbolInside |= static_cast<unsigned char>(word[at]) >= 0x80 && LetterOf(ansi[at]) == Letter::None;
  }
  for (std::size_t at = 0; at < kCodePages.size(); ++at) {
    if (kCodePages[at] == system_.CodePage()) continue;
    std::u16string console;
    if (!system_.AppendDecodedIn(kCodePages[at], console, word) || console.size() != word.size()) continue;
    const bool readsInConsole = ReadsAsWord(console);
    Evidence& evidence = evidence_[at];
    if (readsInConsole && symbolInside) {
      ++evidence.console;
      if (!evidence.sample) evidence.sample = Verdict{kCodePages[at], line, console, ansi};
    } else if (readsInAnsi && !readsInConsole) {
      ++evidence.ansi;
    }
  }
}

std::optional<ConsoleCodePageGuess::Verdict> ConsoleCodePageGuess::Guess() const {
  if (!singleByteAnsi_) return std::nullopt;
  for (const Evidence& evidence : evidence_) {
    if (evidence.console > evidence.ansi) return evidence.sample;
  }
  return std::nullopt;
}

}  // namespace check

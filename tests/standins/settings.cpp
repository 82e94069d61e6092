#include "settings.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <iterator>

#include "folders.h"
#include "journal_text.h"
#include "text.h"

namespace standins {

namespace {

template <class Value>
struct Named {
  Value value;
  std::wstring_view name;
};

constexpr Named<Fault::Kind> kKindNames[] = {
    {Fault::Kind::ExceptionWCode, L"exception-wcode"},
    {Fault::Kind::ExceptionSCode, L"exception-scode"},
    {Fault::Kind::HResult, L"hresult"},
    {Fault::Kind::ResultI4, L"result-i4"},
    {Fault::Kind::ResultNull, L"result-null"},
    {Fault::Kind::ResultEmpty, L"result-empty"},
    {Fault::Kind::UnknownName, L"unknown-name"},
    {Fault::Kind::BusyFor, L"busy-ms"},
    {Fault::Kind::BusyCalls, L"busy-calls"},
    {Fault::Kind::Dies, L"dies"},
    {Fault::Kind::DiesAfter, L"dies-after"},
};

constexpr Named<NotesWindowMode> kWindowModeNames[] = {
    {NotesWindowMode::Normal, L"normal"},
    {NotesWindowMode::Minimized, L"minimized"},
    {NotesWindowMode::None, L"none"},
};

template <class Value, std::size_t count>
std::wstring_view NameOf(const Named<Value> (&names)[count], Value value) {
  return std::ranges::find(names, value, &Named<Value>::value)->name;
}

// Skips leading spaces, then returns the text up to the next space and leaves rest starting at
// that space. For example, "  a b" yields "a" and leaves " b"; text made only of spaces yields an
// empty word.
std::wstring_view NextWord(std::wstring_view& rest) {
  while (!rest.empty() && rest.front() == L' ') rest.remove_prefix(1);
  const std::size_t end = rest.find(L' ');
  const std::wstring_view word = rest.substr(0, end);
  rest.remove_prefix(end == std::wstring_view::npos ? rest.size() : end);
  return word;
}

// Decimal, negative or "0x" hexadecimal; kept to the low 32 bits, as an HRESULT.
long ParseNumber(std::wstring_view word) {
  const std::wstring text(word);
  // Base 0 lets wcstoll read decimal, 0x hexadecimal and leading-0 octal, and text that is not a
  // number gives 0. Going through uint32_t keeps the low 32 bits, so "-1" and "0xFFFFFFFF" give
  // the same value.
  return static_cast<long>(static_cast<std::uint32_t>(std::wcstoll(text.c_str(), nullptr, 0)));
}

bool ParseFault(std::wstring_view line, Fault& fault) {
  fault.target = NextWord(line);
  const std::wstring_view occurrence = NextWord(line);
  // An occurrence of 0 is what TakeFault and TakeCallFault treat as matching every call.
  fault.occurrence = occurrence == L"*" ? 0 : static_cast<int>(ParseNumber(occurrence));
  const auto kind = std::ranges::find(kKindNames, NextWord(line), &Named<Fault::Kind>::name);
  // A line with an unknown kind name or an empty target is rejected, and ParseSettings drops it.
  if (kind == std::end(kKindNames) || fault.target.empty()) return false;
  fault.kind = kind->value;
  // Each extra word replaces number, so the last one wins. desc= takes everything after it, spaces
  // included, so it must come last. For example, "create:Application 2 hresult 0x80004005 desc=a
  // b" gives occurrence 2, number 0x80004005 and description "a b".
  while (!line.empty()) {
    while (!line.empty() && line.front() == L' ') line.remove_prefix(1);
    if (line.starts_with(L"desc=")) {
      fault.hasDescription = true;
      fault.description = Unescape(line.substr(5));
      break;
    }
    const std::wstring_view word = NextWord(line);
    if (!word.empty()) fault.number = ParseNumber(word);
  }
  return true;
}

std::wstring EscapeForSettings(std::wstring_view text) {
  const std::wstring quoted = QuoteText(text);
  // Keeps only the escaped text between the first and last characters of QuoteText's output, which
  // is the form Unescape reads back.
  return quoted.substr(1, quoted.size() - 2);
}

std::wstring FormatSettings(const Settings& settings) {
  std::wstring text;
  // An empty journal path and a zero olk-stays-ms are left out, so reading the file back leaves
  // those fields at the Settings defaults.
  if (!settings.journalPath.empty()) text += L"journal=" + settings.journalPath + L"\n";
  text += L"notes-window=" + std::wstring(NameOf(kWindowModeNames, settings.notesWindow)) + L"\n";
  if (settings.olkStaysMilliseconds != 0)
    text += L"olk-stays-ms=" + std::to_wstring(settings.olkStaysMilliseconds) + L"\n";
  for (const Fault& fault : settings.faults) {
    text += L"fault=" + fault.target + L" " + (fault.occurrence == 0 ? L"*" : std::to_wstring(fault.occurrence));
    // The number is always written through Hex, even for counts and milliseconds; ParseNumber
    // reads the 0x form back to the same value, so a busy time of 500 survives the round trip.
    text += L" " + std::wstring(NameOf(kKindNames, fault.kind)) + L" " + Hex(static_cast<unsigned long>(fault.number));
    if (fault.hasDescription) text += L" desc=" + EscapeForSettings(fault.description);
    text += L"\n";
  }
  return text;
}

Settings ParseSettings(std::wstring_view text) {
  Settings settings;
  while (!text.empty()) {
    const std::size_t end = text.find(L'\n');
    std::wstring_view line = text.substr(0, end);
    // When the last line has no newline, the whole remainder is consumed and the loop ends.
    text.remove_prefix(end == std::wstring_view::npos ? text.size() : end + 1);
    // Removing a trailing carriage return lets files with CRLF line endings parse the same way.
    if (!line.empty() && line.back() == L'\r') line.remove_suffix(1);
    const std::size_t equals = line.find(L'=');
    if (equals == std::wstring_view::npos) continue;
    const std::wstring_view key = line.substr(0, equals);
    const std::wstring_view value = line.substr(equals + 1);
    if (key == L"journal") {
      // The value starts after the first '=', so a journal path may itself contain '='.
      settings.journalPath = value;
    } else if (key == L"notes-window") {
      const auto mode = std::ranges::find(kWindowModeNames, value, &Named<NotesWindowMode>::name);
      // An unknown window mode name falls back to Normal.
      settings.notesWindow = mode != std::end(kWindowModeNames) ? mode->value : NotesWindowMode::Normal;
    } else if (key == L"olk-stays-ms") {
      settings.olkStaysMilliseconds = static_cast<unsigned long>(ParseNumber(value));
    } else if (key == L"fault") {
      Fault fault;
      if (ParseFault(value, fault)) settings.faults.push_back(std::move(fault));
    }
  }
  return settings;
}

}  // namespace

Settings ReadSettingsFile(const std::wstring& path) {
  return ParseSettings(wine_tests::FromUtf8(wine_tests::ReadBytes(path)));
}

bool WriteSettingsFile(const std::wstring& path, const Settings& settings) {
  return wine_tests::WriteBytes(path, wine_tests::ToUtf8(FormatSettings(settings)));
}

}  // namespace standins

/*
 * Decodes a mail file's bytes into text and splits that text into the marked sections.
 * ReferenceText picks the decoding from a leading byte order mark. Without one it uses UTF-8 when
 * the bytes are well-formed UTF-8 holding at least one non-ASCII sequence, and Windows-1252
 * otherwise; ill-formed input becomes U+FFFD. ReferenceRead splits the decoded text into lines,
 * switches section at each marker line and fills ReferenceFields. Utf16Le goes the other way,
 * writing text as UTF-16LE after a byte order mark.
 */
#include "reference_reader.h"

#include <algorithm>
#include <cstdint>

namespace oracles {
namespace {

constexpr char16_t kReplacement = u'\uFFFD';

// The well-formed byte sequences of UTF-8 beyond ASCII, as the Unicode
// standard tables them: the range of the first byte and of the second; every
// further byte is 80 to BF.
struct Utf8Form {
  unsigned char firstLow, firstHigh;
  unsigned char secondLow, secondHigh;
  std::size_t length;
};
// The first-byte ranges do not overlap, so at most one entry matches a lead byte.
constexpr Utf8Form kUtf8Forms[] = {
    {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3}, {0xED, 0xED, 0x80, 0x9F, 3},
    {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4}, {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
};

// The length of the well-formed sequence at bytes[at]: 1 for ASCII, 0 for none.
std::size_t SequenceLength(std::string_view bytes, std::size_t at) {
  // byte(1) and later are read only after the length check below has confirmed they lie inside
  // bytes.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
  if (byte(0) < 0x80) return 1;
  for (const Utf8Form& form : kUtf8Forms) {
    if (byte(0) < form.firstLow || byte(0) > form.firstHigh) continue;
    // A lead byte that matches a form but lacks room or a valid second byte gives 0 at once.
    // Example: E0 followed by 80 fails, because the second byte must be A0 to BF.
    if (at + form.length > bytes.size() || byte(1) < form.secondLow || byte(1) > form.secondHigh) return 0;
    for (std::size_t i = 2; i < form.length; ++i) {
      if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    }
    return form.length;
  }
  return 0;
}

bool IsUtf8BeyondAscii(std::string_view bytes) {
  bool beyondAscii = false;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = SequenceLength(bytes, at);
    if (length == 0) return false;
    // Pure ASCII returns false, so it falls through to Windows-1252, which maps ASCII unchanged.
    beyondAscii = beyondAscii || length > 1;
    at += length;
  }
  return beyondAscii;
}

std::u16string FromUtf8(std::string_view bytes) {
  std::u16string text;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = SequenceLength(bytes, at);
    // Each byte that starts no sequence gives one U+FFFD. Example: C3 followed by 41 gives U+FFFD,
    // then A.
    if (length == 0) {
      text += kReplacement;
      ++at;
      continue;
    }
    const auto lead = static_cast<unsigned char>(bytes[at]);
    // 0x7F >> length keeps the lead byte's payload bits: 0x1F for 2 bytes, 0x0F for 3, 0x07 for 4.
    // Example: C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
    std::uint32_t point = length == 1 ? lead : lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) point = (point << 6) | (static_cast<unsigned char>(bytes[at + i]) & 0x3F);
    if (point < 0x10000) {
      text += static_cast<char16_t>(point);
    } else {
      // Example: U+1F600 less 0x10000 is 0xF600, which gives D83D and then DE00.
      text += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
      text += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
    }
    at += length;
  }
  return text;
}

std::u16string FromUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string units;
  for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    units += static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
  }
  const auto isHigh = [](char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; };
  const auto isLow = [](char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; };
  std::u16string text;
  for (std::size_t at = 0; at < units.size(); ++at) {
    // Only a high surrogate directly followed by a low one is kept; any lone surrogate becomes
    // U+FFFD.
    if (isHigh(units[at]) && at + 1 < units.size() && isLow(units[at + 1])) {
      text += units[at];
      text += units[++at];
    } else {
      text += isHigh(units[at]) || isLow(units[at]) ? kReplacement : units[at];
    }
  }
  // A final odd byte, skipped by the pairing loop, adds one U+FFFD.
  if (bytes.size() % 2 != 0) text += kReplacement;
  return text;
}

}  // namespace

std::string Utf16Le(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

std::u16string FromWindows1252(std::string_view bytes) {
  // 0x80 to 0x9F; the five bytes Windows-1252 leaves free stand for the C1 controls.
  static constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                         0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::u16string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes below 0x80 and from 0xA0 up map to the same code point; only 80 to 9F go through the
    // table.
    text += byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : static_cast<char16_t>(byte);
  }
  return text;
}

std::u16string ReferenceText(std::string_view bytes) {
  // The byte order mark is stripped before decoding.
  if (bytes.starts_with("\xEF\xBB\xBF")) return FromUtf8(bytes.substr(3));
  if (bytes.starts_with("\xFF\xFE")) return FromUtf16(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return FromUtf16(bytes.substr(2), true);
  if (IsUtf8BeyondAscii(bytes)) return FromUtf8(bytes);
  return FromWindows1252(bytes);
}

ReferenceFields ReferenceRead(std::string_view bytes) {
  const std::u16string text = ReferenceText(bytes);
  // If the text holds any CR, lines split on CR and an LF right after it is skipped; otherwise
  // they split on LF. A lone LF in a CR file stays inside its line.
  const bool carriageReturn = text.find(u'\r') != std::u16string::npos;
  const std::u16string_view rest(text);
  ReferenceFields fields;
  std::u16string* section = nullptr;
  std::u16string attachmentSection;  // stands for the attachments as the current section
  const std::pair<std::u16string_view, std::u16string*> markers[] = {
      {u"[ADDRESS]", &fields.address}, {u"[CC]", &fields.copyTo}, {u"[BCC]", &fields.blindCopyTo},
      {u"[SUBJECT]", &fields.subject}, {u"[BODY]", &fields.body}, {u"[ATTACHMENT]", &attachmentSection},
  };
  for (std::size_t start = 0; start < rest.size();) {
    // npos becomes rest.size(), so the last line runs to the end. A trailing terminator yields no
    // empty last line.
    const std::size_t end = std::min(rest.find(carriageReturn ? u'\r' : u'\n', start), rest.size());
    const std::u16string_view line = rest.substr(start, end - start);
    start = end + 1;
    if (carriageReturn && start < rest.size() && rest[start] == u'\n') ++start;
    // Only an exact, case-sensitive match is a marker, and the marker line itself is not stored.
    // Lines before the first marker are dropped.
    const auto marker = std::ranges::find(markers, line, &std::pair<std::u16string_view, std::u16string*>::first);
    if (marker != std::end(markers)) {
      section = marker->second;
    } else if (section == &fields.body) {
      // The body keeps every line, empty ones too, each ended by CR: the lines Hi and an empty one
      // give Hi\r\r.
      fields.body += std::u16string(line) + u'\r';
    } else if (section == &attachmentSection && !line.empty()) {
      // Attachments keep file order, skip empty lines and drop repeats.
      if (std::ranges::find(fields.attachments, line) == fields.attachments.end())
        fields.attachments.emplace_back(line);
    } else if (section != nullptr && !line.empty()) {
      *section = line;
    }
  }
  return fields;
}

}  // namespace oracles

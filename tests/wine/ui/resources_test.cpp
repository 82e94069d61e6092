// The resources in Quorvel.exe and Zembrik.exe, read from the files as
// Explorer reads them: the version resource and the icon group.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "text.h"
#include "ui_driver.h"

namespace ui_tests {
namespace {

using wine_tests::Narrow;

// A copy of a resource's bytes; empty when there is none.
std::vector<BYTE> ResourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type) {
  // Returns a copy of the bytes, so the vector does not depend on the pointer into the loaded
  // module. A missing or unloadable resource gives an empty vector, which the tests check before
  // reading.
  const HRSRC found = FindResourceW(module, name, type);
  if (found == nullptr) return {};
  const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
  if (bytes == nullptr) return {};
  return std::vector<BYTE>(bytes, bytes + SizeofResource(module, found));
}

// A child found by Children: its key, and its byte offset in the whole block so it can be passed
// back to Children to descend.
struct VersionNode {
  std::wstring key;
  std::size_t offset = 0;
};

// The children of a node of a version resource. Each node is: length,
// value length, type (1: text), key, padding, value, padding, children.
std::vector<VersionNode> Children(const std::vector<BYTE>& block, std::size_t node) {
  // Reads a WORD with memcpy, so an unaligned offset is not a problem. Any read past the block
  // gives 0, which ends both the key scan and the child loop on truncated data.
  const auto word = [&](std::size_t at) {
    WORD value = 0;
    if (at + sizeof value <= block.size()) std::memcpy(&value, block.data() + at, sizeof value);
    return value;
  };
  // Rounds up to a multiple of 4, e.g. 13 becomes 16 and 16 stays 16.
  const auto align = [](std::size_t at) { return (at + 3) & ~std::size_t{3}; };
  // The key starts after the three header WORDs (6 bytes) and runs to a zero unit or the end of
  // the block.
  const auto key = [&](std::size_t at) {
    std::wstring text;
    for (at += 6; at + 2 <= block.size() && word(at) != 0; at += 2) text += static_cast<wchar_t>(word(at));
    return text;
  };
  // Clipped to the block so a length word that is too large cannot send the walk outside it.
  const std::size_t nodeEnd = std::min(block.size(), node + word(node));
  // For text (type 1) the value length counts UTF-16 units, so it is doubled; e.g. 5 gives 10
  // bytes.
  const std::size_t valueBytes = word(node + 2) * (word(node + 4) == 1 ? 2u : 1u);
  // For the root with key VS_VERSION_INFO (15 units) and a 52-byte value: 6 + 16*2 = 38 aligns to
  // 40, and 40 + 52 = 92, so the first child is at 92.
  std::size_t child = align(align(node + 6 + (key(node).size() + 1) * 2) + valueBytes);
  std::vector<VersionNode> children;
  // A zero length word also stops the loop; otherwise align(child + 0) would never advance.
  while (child + 6 < nodeEnd && word(child) != 0) {
    children.push_back({key(child), child});
    child = align(child + word(child));
  }
  return children;
}

std::vector<std::wstring> Keys(const std::vector<VersionNode>& nodes) {
  std::vector<std::wstring> keys;
  for (const VersionNode& node : nodes) keys.push_back(node.key);
  return keys;
}

// The parameter names the program, whose file is loaded as data.
class Resources : public testing::TestWithParam<const wchar_t*> {
 protected:
  // module_ is built before SetUp, so a failed load stops each test here with the program's name.
  void SetUp() override { ASSERT_TRUE(module_) << "cannot load " << Narrow(GetParam()); }
  // Loaded only as data and image resources, so none of the program's code runs; the resource
  // functions still work on the handle.
  const UniqueModule module_{LoadLibraryExW(e2e::BinPath(std::wstring(GetParam()) + L".exe").c_str(), nullptr,
                                            LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)};
};

TEST_P(Resources, VersionResourceNamesTheProgramInOneGermanUnicodeTable) {
  const std::wstring name = GetParam();
  std::vector<BYTE> version = ResourceBytes(module_.Get(), MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
  ASSERT_FALSE(version.empty());

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The root path "\\" yields the VS_FIXEDFILEINFO block.
  ASSERT_TRUE(VerQueryValueW(version.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
  // The high 16 bits hold the major number and the low 16 bits the minor, so 0x00010000 with an LS
  // of 0 is 1.0.0.0.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0u);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  const std::map<std::wstring, std::wstring> expected = {
      {L"FileVersion", L"1.00"}, {L"ProductVersion", L"1.00"},          {L"ProductName", name},
      {L"InternalName", name},   {L"OriginalFilename", name + L".exe"},
  };
  for (const auto& [key, value] : expected) {
    wchar_t* text = nullptr;
    // 040704B0 is the language 0x0407 followed by code page 0x04B0 (1200, UTF-16) in hex, the same
    // pair the Translation value must hold.
    const std::wstring path = L"\\StringFileInfo\\040704B0\\" + key;
    ASSERT_TRUE(VerQueryValueW(version.data(), path.c_str(), reinterpret_cast<void**>(&text), &length)) << Narrow(key);
    EXPECT_EQ(std::wstring(text), value) << Narrow(key);
  }

  const WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(version.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(const_cast<WORD**>(&translation)), &length));
  // Translation is a list of WORD pairs, so 4 bytes is exactly one pair.
  ASSERT_EQ(length, 4u) << "exactly one language and code page";
  EXPECT_EQ(translation[0], 0x0407);
  EXPECT_EQ(translation[1], 1200);

  // The root holds StringFileInfo and VarFileInfo, and the first one table.
  const std::vector<VersionNode> sections = Children(version, 0);
  ASSERT_EQ(Keys(sections), (std::vector<std::wstring>{L"StringFileInfo", L"VarFileInfo"}));
  // VerQueryValueW would still find 040704B0 if other tables sat beside it, so the tree is walked
  // by hand to prove it is the only one.
  EXPECT_EQ(Keys(Children(version, sections[0].offset)), std::vector<std::wstring>{L"040704B0"});
}

TEST_P(Resources, ManifestDeclaresTheProgramDpiAware) {
  const std::vector<BYTE> manifest = ResourceBytes(module_.Get(), MAKEINTRESOURCEW(1), RT_MANIFEST);
  const std::string text(manifest.begin(), manifest.end());
  // A plain substring match, so an empty manifest fails, and so does whitespace around true.
  EXPECT_NE(text.find(">true</dpiAware>"), std::string::npos) << text;
}

// One decoded icon image: a colour per pixel, -1 where transparent.
struct IconImage {
  // bitCount and size are filled in even when decoding stops early, so the test can report which
  // one was wrong.
  int size = 0;
  int bitCount = 0;
  std::vector<COLORREF> pixels;  // top row first
  // RGB always leaves the top byte zero, so this value never collides with a decoded colour.
  static constexpr COLORREF kClear = 0xFFFFFFFF;
  COLORREF At(int x, int y) const { return pixels[static_cast<std::size_t>(y * size + x)]; }
};

IconImage DecodeIcon(const std::vector<BYTE>& bytes) {
  IconImage image;
  BITMAPINFOHEADER header{};
  if (bytes.size() < sizeof header) return image;
  std::memcpy(&header, bytes.data(), sizeof header);
  image.size = header.biWidth;
  image.bitCount = header.biBitCount;
  // An icon image's height covers both the colour bitmap and the mask, hence twice the width. Any
  // other depth or shape leaves pixels empty.
  if (header.biBitCount != 4 || header.biHeight != 2 * header.biWidth) return image;
  const int size = header.biWidth;
  // The palette follows the header, whose own size field is used, and a 4-bit image has 16
  // entries.
  const std::size_t paletteAt = header.biSize;
  const std::size_t colourAt = paletteAt + 16 * sizeof(RGBQUAD);
  // Each row is padded to 32 bits: a size of 32 gives 128 bits, or 16 bytes; a size of 16 gives 64
  // bits, or 8 bytes.
  const std::size_t colourStride = static_cast<std::size_t>((size * 4 + 31) / 32 * 4);
  const std::size_t maskAt = colourAt + colourStride * static_cast<std::size_t>(size);
  // One bit per pixel, padded the same way, so both 16 and 32 pixels give 4 bytes per row.
  const std::size_t maskStride = static_cast<std::size_t>((size + 31) / 32 * 4);
  if (bytes.size() < maskAt + maskStride * static_cast<std::size_t>(size)) return image;
  image.pixels.resize(static_cast<std::size_t>(size * size));
  for (int y = 0; y < size; ++y) {
    // Rows are stored bottom up.
    const std::size_t row = static_cast<std::size_t>(size - 1 - y);
    for (int x = 0; x < size; ++x) {
      const BYTE maskByte = bytes[maskAt + row * maskStride + static_cast<std::size_t>(x / 8)];
      const BYTE colourByte = bytes[colourAt + row * colourStride + static_cast<std::size_t>(x / 2)];
      // The high nibble is the left pixel of each pair.
      const int index = x % 2 == 0 ? colourByte >> 4 : colourByte & 0x0F;
      RGBQUAD quad{};
      std::memcpy(&quad, bytes.data() + paletteAt + static_cast<std::size_t>(index) * sizeof quad, sizeof quad);
      // A set mask bit marks a transparent pixel; the most significant bit is the leftmost.
      const bool clear = (maskByte & (0x80 >> (x % 8))) != 0;
      image.pixels[static_cast<std::size_t>(y * size + x)] = clear ? IconImage::kClear
                                                                   : RGB(quad.rgbRed, quad.rgbGreen, quad.rgbBlue);
    }
  }
  return image;
}

constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kGrey = RGB(128, 128, 128);
// Accepts both the dark and the bright magenta of the 16-colour palette.
bool IsPurple(COLORREF colour) { return colour == RGB(128, 0, 128) || colour == RGB(255, 0, 255); }

// The envelope as described: yellow above all, a black outline and address
// lines, a purple stamp in the upper right, a grey shadow right and bottom,
// and the flap's tip at the top centre.
void ExpectEnvelope(const IconImage& image) {
  const int size = image.size;
  std::map<COLORREF, int> counts;
  // top starts at size and each extent at -1, meaning no such pixel has been seen yet.
  int top = size;
  int greyRight = -1, greyBottom = -1, othersRight = -1, othersBottom = -1;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const COLORREF colour = image.At(x, y);
      if (colour == IconImage::kClear) continue;
      ++counts[colour];
      top = std::min(top, y);
      if (colour == kGrey) {
        greyRight = std::max(greyRight, x);
        greyBottom = std::max(greyBottom, y);
      } else {
        othersRight = std::max(othersRight, x);
        othersBottom = std::max(othersBottom, y);
      }
      if (IsPurple(colour)) {
        EXPECT_GE(x, size / 2) << "stamp pixel left of the middle at " << x << "," << y;
        EXPECT_LT(y, size * 2 / 3) << "stamp pixel in the lower part at " << x << "," << y;
      }
    }
  }
  EXPECT_EQ(image.At(0, 0), IconImage::kClear) << "the corners are transparent";
  ASSERT_FALSE(counts.empty());
  // The map is ordered by colour value, and max_element returns the first of equal counts.
  const COLORREF commonest =
      std::ranges::max_element(counts, [](const auto& a, const auto& b) { return a.second < b.second; })->first;
  EXPECT_EQ(commonest, kYellow) << std::hex << commonest;
  EXPECT_GT(counts[kBlack], 0);
  EXPECT_GT(counts[kGrey], 0);
  EXPECT_GT(counts[RGB(128, 0, 128)] + counts[RGB(255, 0, 255)], 0);
  EXPECT_GT(greyRight, othersRight) << "the shadow lies right of the envelope";
  EXPECT_GT(greyBottom, othersBottom) << "the shadow lies below the envelope";
  // The open flap ends in a tip near the top centre.
  int tipWidth = 0, tipCentre = 0;
  // Counts the opaque pixels on the topmost opaque row and sums their x positions to find the
  // tip's mean column.
  for (int x = 0; x < size; ++x) {
    if (image.At(x, top) != IconImage::kClear) {
      ++tipWidth;
      tipCentre += x;
    }
  }
  ASSERT_GT(tipWidth, 0);
  EXPECT_LT(tipWidth, size / 4);
  // Integer division: for size 32 with the tip at x 15 and 16, the centre is 15, and |15 - 16| = 1
  // is within 4.
  EXPECT_LE(std::abs(tipCentre / tipWidth - size / 2), size / 8);
  EXPECT_LE(top, size / 8);
}

#pragma pack(push, 2)
// Packed to 2 so the struct is 14 bytes, as entries are stored in the group. With natural
// alignment it would be 16 and every entry after the first would be misread.
struct GroupIconEntry {
  BYTE width, height, colourCount, reserved;
  WORD planes, bitCount;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

// Returning FALSE stops the enumeration after the first name; a string name is recorded as 0, so
// it fails the check for id 1.
BOOL CALLBACK TakeFirstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR first) {
  *reinterpret_cast<ULONG_PTR*>(first) = IS_INTRESOURCE(name) ? reinterpret_cast<ULONG_PTR>(name) : 0;
  return FALSE;
}

TEST_P(Resources, FirstIconGroupIsTheEnvelopeAt32And16PixelsIn16Colours) {
  ULONG_PTR firstGroup = 0;
  EnumResourceNamesW(module_.Get(), RT_GROUP_ICON, TakeFirstName, reinterpret_cast<LONG_PTR>(&firstGroup));
  EXPECT_EQ(firstGroup, 1u) << "Explorer shows the first icon group";

  const std::vector<BYTE> group = ResourceBytes(module_.Get(), MAKEINTRESOURCEW(1), RT_GROUP_ICON);
  ASSERT_GE(group.size(), 6u);
  // The group starts with three WORDs (reserved, type, count), so the count is at offset 4 and the
  // entries begin at 6.
  WORD count = 0;
  std::memcpy(&count, group.data() + 4, sizeof count);
  ASSERT_EQ(count, 2);
  ASSERT_GE(group.size(), 6 + count * sizeof(GroupIconEntry));
  std::vector<int> sizes;
  for (WORD index = 0; index < count; ++index) {
    GroupIconEntry entry{};
    std::memcpy(&entry, group.data() + 6 + index * sizeof entry, sizeof entry);
    SCOPED_TRACE(testing::Message() << "icon of " << int{entry.width} << " pixels");
    sizes.push_back(entry.width);
    EXPECT_EQ(entry.height, entry.width);
    EXPECT_EQ(entry.colourCount, 16);
    EXPECT_EQ(entry.bitCount, 4);
    // Each entry's id names the RT_ICON resource holding that image.
    const IconImage image = DecodeIcon(ResourceBytes(module_.Get(), MAKEINTRESOURCEW(entry.id), RT_ICON));
    ASSERT_EQ(image.bitCount, 4);
    ASSERT_EQ(image.size, entry.width);
    ASSERT_FALSE(image.pixels.empty()) << "image cut short";
    ExpectEnvelope(image);
  }
  EXPECT_EQ(sizes, (std::vector<int>{32, 16}));
}

// Test names are taken from the program names.
INSTANTIATE_TEST_SUITE_P(Programs, Resources, testing::Values(L"Quorvel", L"Zembrik"),
                         [](const testing::TestParamInfo<const wchar_t*>& info) { return Narrow(info.param); });

}  // namespace
}  // namespace ui_tests

// A 16 x 16 icon of one colour, 32 bits per pixel, in the .ico format, for
// the tests that register an icon resource of their own.
#pragma once

#include <cstdint>
#include <vector>

namespace test_support {

// `bgra` is the colour of every pixel as the image stores it (0xAARRGGBB).
inline std::vector<unsigned char> SolidIcon(std::uint32_t bgra) {
  std::vector<unsigned char> ico;
  const auto put16 = [&ico](std::uint32_t v) {
    ico.push_back(static_cast<unsigned char>(v & 0xFFu));
    ico.push_back(static_cast<unsigned char>((v >> 8) & 0xFFu));
  };
  const auto put32 = [&put16](std::uint32_t v) {
    put16(v & 0xFFFFu);
    put16(v >> 16);
  };
  constexpr std::uint32_t kSide = 16;
  constexpr std::uint32_t kImageBytes = 40 + kSide * kSide * 4 + kSide * 4;
  put16(0), put16(1), put16(1);  // icon directory: one image
  ico.push_back(kSide), ico.push_back(kSide), ico.push_back(0), ico.push_back(0);
  put16(1), put16(32), put32(kImageBytes), put32(6 + 16);          // planes, bits, size, offset
  put32(40), put32(kSide), put32(kSide * 2), put16(1), put16(32);  // bitmap header, double height
  for (int i = 0; i < 6; ++i) put32(0);
  for (std::uint32_t i = 0; i < kSide * kSide; ++i) put32(bgra);
  for (std::uint32_t i = 0; i < kSide; ++i) put32(0);  // transparency mask: all opaque
  return ico;
}

}  // namespace test_support

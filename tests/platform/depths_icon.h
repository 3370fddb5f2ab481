// An icon group in the .ico format whose sizes each come in several depths,
// the shallow images listed first, each depth in one colour of its own: the
// colour drawn tells which image an icon chose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace probe {

inline constexpr std::uint32_t kFourBitColour = 0xFFFF0000u;   // red
inline constexpr std::uint32_t kEightBitColour = 0xFF00FF00u;  // green
inline constexpr std::uint32_t kDeepColour = 0xFF0000FFu;      // blue: 32-bit and PNG images

namespace depths_detail {

using Bytes = std::vector<unsigned char>;

inline void Put16(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<unsigned char>(v & 0xFFu));
  out.push_back(static_cast<unsigned char>((v >> 8) & 0xFFu));
}

inline void Put32(Bytes& out, std::uint32_t v) {
  Put16(out, v & 0xFFFFu);
  Put16(out, v >> 16);
}

inline void Put32BigEndian(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<unsigned char>((v >> shift) & 0xFFu));
}

// A square bitmap image of one colour, `bits` 4, 8 or 32, wholly opaque.
inline Bytes Bitmap(std::uint32_t side, std::uint32_t bits, std::uint32_t argb) {
  Bytes out;
  Put32(out, 40), Put32(out, side), Put32(out, side * 2), Put16(out, 1), Put16(out, bits);
  for (int i = 0; i < 6; ++i) Put32(out, 0);
  if (bits <= 8) {
    Put32(out, argb & 0x00FFFFFFu);  // palette entry 0, the one every pixel uses
    for (std::uint32_t i = 1; i < (1u << bits); ++i) Put32(out, 0);
  }
  const std::uint32_t row = (side * bits + 31) / 32 * 4;
  for (std::uint32_t y = 0; y < side; ++y) {
    if (bits == 32) {
      for (std::uint32_t x = 0; x < side; ++x) Put32(out, argb);
    } else {
      out.insert(out.end(), row, 0);
    }
  }
  out.insert(out.end(), side * ((side + 31) / 32 * 4), 0);  // transparency mask: all opaque
  return out;
}

inline std::uint32_t Crc32(const Bytes& bytes, std::size_t from) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = from; i < bytes.size(); ++i) {
    crc ^= bytes[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

inline void PutChunk(Bytes& out, const char* type, const Bytes& data) {
  Put32BigEndian(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  Put32BigEndian(out, Crc32(out, start));
}

// A square PNG image of one colour, 8-bit RGBA, its pixels in one stored
// (uncompressed) deflate block.
inline Bytes Png(std::uint32_t side, std::uint32_t argb) {
  Bytes raw;
  for (std::uint32_t y = 0; y < side; ++y) {
    raw.push_back(0);  // no filter
    for (std::uint32_t x = 0; x < side; ++x) {
      for (int shift : {16, 8, 0, 24}) raw.push_back(static_cast<unsigned char>(argb >> shift));
    }
  }
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  Put32BigEndian(header, side), Put32BigEndian(header, side);
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
  PutChunk(out, "IHDR", header);
  Bytes zlib = {0x78, 0x01, 0x01};  // zlib header, then the last block, stored
  const auto length = static_cast<std::uint32_t>(raw.size());
  Put16(zlib, length), Put16(zlib, ~length & 0xFFFFu);
  zlib.insert(zlib.end(), raw.begin(), raw.end());
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : raw) a = (a + c) % 65521u, b = (b + a) % 65521u;
  Put32BigEndian(zlib, (b << 16) | a);
  PutChunk(out, "IDAT", zlib);
  PutChunk(out, "IEND", {});
  return out;
}

}  // namespace depths_detail

// Sizes 32, 16 and 48, in this order, each shallowest first. The 32-bit
// image of 32 and the PNG image of 48 leave their depth out of the directory
// (a 0 there), so that only their own headers tell it.
inline std::vector<unsigned char> DepthsIcon() {
  using namespace depths_detail;
  struct Image {
    std::uint32_t side;
    std::uint32_t bits;  // 0: a PNG image
    bool listed;         // the directory gives the depth
    std::uint32_t argb;
  };
  const Image images[] = {
      {32, 4, true, kFourBitColour},  {16, 4, true, kFourBitColour},
      {48, 8, true, kEightBitColour}, {32, 8, true, kEightBitColour},
      {16, 8, true, kEightBitColour}, {48, 0, false, kDeepColour},
      {32, 32, false, kDeepColour},   {16, 32, true, kDeepColour},
  };
  constexpr std::uint32_t kCount = std::size(images);
  Bytes directory;
  Bytes data;
  Put16(directory, 0), Put16(directory, 1), Put16(directory, kCount);
  for (const Image& image : images) {
    const Bytes bytes =
        image.bits == 0 ? Png(image.side, image.argb) : Bitmap(image.side, image.bits, image.argb);
    directory.push_back(static_cast<unsigned char>(image.side));
    directory.push_back(static_cast<unsigned char>(image.side));
    directory.push_back(image.bits == 4 ? 16 : 0);  // colours in the palette, when under 256
    directory.push_back(0);
    Put16(directory, image.listed ? 1 : 0);
    Put16(directory, image.listed ? image.bits : 0);
    Put32(directory, static_cast<std::uint32_t>(bytes.size()));
    Put32(directory, 6 + 16 * kCount + static_cast<std::uint32_t>(data.size()));
    data.insert(data.end(), bytes.begin(), bytes.end());
  }
  directory.insert(directory.end(), data.begin(), data.end());
  return directory;
}

}  // namespace probe

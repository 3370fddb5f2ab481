// The .wei format: the robot's distance map as 16 lines of 16 two-digit
// upper-case hexadecimal values joined by vertical bars.
#include "files/weights_file.h"

#include <array>
#include <cstdio>

#include "csv/ofstream.h"

namespace files {

void WriteWeights(csv::ofstream& writer, const core::Grid& weights) {
  writer.use_delimiter(',', "$$");
  writer.quote_text_fields(false, '"', "&quot;");
  std::array<char, 1000> line{};
  for (std::int32_t y = 0; y < core::GRID_SIZE; ++y) {
    const auto at = [&weights, y](std::int32_t x) { return weights[core::CellIndex({x, y})]; };
    // 48 bytes with the terminating zero for values up to 255.
    std::snprintf(line.data(), line.size(),
                  "%02X|%02X|%02X|%02X|%02X|%02X|%02X|%02X|%02X|%02X|%02X|%02X|%02X|%02X|%02X|%02X",
                  at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8), at(9), at(10),
                  at(11), at(12), at(13), at(14), at(15));
    writer << std::string(line.data()) << '\n';
  }
}

SaveResult SaveWeightsFile(const core::Grid& weights, const std::string& path) {
  return SaveFileSafely(path, [&weights](csv::ofstream& writer) { WriteWeights(writer, weights); });
}

}  // namespace files

// Tests of the .wei format: the bytes Save Weights writes for the robot's map.
#include "files/weights_file.h"

#include <gtest/gtest.h>

#include <cstdlib>  // std::abs
#include <string>

#include "core/board.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::ReadBytes;
using test_support::TempDir;

// Writes into a temporary folder that lives only for this call, so the caller gets the bytes, not
// a path. The check is EXPECT because gtest's ASSERT macros need a function that returns void.
std::string Saved(const core::Grid& weights) {
  TempDir dir;
  const files::SaveResult saved = files::SaveWeightsFile(weights, dir / "map.wei");
  EXPECT_TRUE(saved.ok) << saved.error;
  return ReadBytes(dir / "map.wei");
}

// A row is 16 cells of two digits, 15 bars and CR LF: 32 + 15 + 2 = 49 bytes, and 16 rows make
// 784.
TEST(WeightsFileTest, MapAfterAResetIs784Bytes) {
  core::Model model{};
  core::ResetGrids(model);
  const std::string open_row = "FE|FE|FE|FE|FE|FE|FE|FE|FE|FE|FE|FE|FE|FE|FE|FE\r\n";
  const std::string goal_row = "FE|FE|FE|FE|FE|FE|FE|FE|FE|FE|FE|FE|00|FE|FE|FE\r\n";
  std::string expected;
  for (int y = 0; y < 16; ++y) {
    expected += y == core::GOAL_CELL.y ? goal_row : open_row;
  }
  const std::string bytes = Saved(model.WeightGrid);
  EXPECT_EQ(bytes.size(), 784u);
  EXPECT_EQ(bytes, expected);
}

TEST(WeightsFileTest, DistancesAreTwoHexDigitsAlongTheRow) {
  core::Grid weights;
  for (std::int32_t x = 0; x < 16; ++x) {
    for (std::int32_t y = 0; y < 16; ++y) {
      // Steps to the cell at x 12, y 3, ignoring obstacles: the first cell of row 0 gives 12 + 3 =
      // 15, written 0F.
      weights[core::CellIndex({x, y})] = std::abs(x - 12) + std::abs(y - 3);
    }
  }
  const std::string bytes = Saved(weights);
  ASSERT_EQ(bytes.size(), 784u);
  EXPECT_EQ(bytes.substr(0, 49), "0F|0E|0D|0C|0B|0A|09|08|07|06|05|04|03|04|05|06\r\n");
  // Row y starts at byte y * 49, so this is row 3, where the distance falls to 00 at x 12.
  EXPECT_EQ(bytes.substr(3 * 49, 49), "0C|0B|0A|09|08|07|06|05|04|03|02|01|00|01|02|03\r\n");
  EXPECT_EQ(bytes.substr(15 * 49, 2), "18");  // 24 steps from the start cell
  // Bars are the sole separators, and no cell is quoted as CSV text might be.
  EXPECT_EQ(bytes.find_first_of(",\""), std::string::npos);
}

TEST(WeightsFileTest, EveryCellCodeKeepsTwoUpperCaseDigits) {
  core::Grid weights;
  weights.fill(core::CELL_OPEN);
  // 0 and 9 need a leading zero; 171, 253 and the two cell codes would show lower-case letters.
  const std::int32_t values[] = {0, 9, 10, 171, 253, core::CELL_OPEN, core::CELL_OBSTACLE};
  for (std::int32_t x = 0; x < 7; ++x) {
    weights[core::CellIndex({x, 0})] = values[x];
  }
  EXPECT_EQ(Saved(weights).substr(0, 49), "00|09|0A|AB|FD|FE|FF|FE|FE|FE|FE|FE|FE|FE|FE|FE\r\n");
}

TEST(WeightsFileTest, FailureIsReported) {
  TempDir dir;
  const std::string path = dir / "no/such/map.wei";
  const files::SaveResult saved = files::SaveWeightsFile(core::Grid{}, path);
  EXPECT_FALSE(saved.ok);
  EXPECT_EQ(saved.error, path + ": No such file or directory");
}

}  // namespace

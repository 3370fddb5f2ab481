// The .wei format: the robot's distance map as 16 lines of 16 two-digit
// upper-case hexadecimal values joined by vertical bars.
#pragma once

#include <string>

#include "core/model.h"
#include "files/safe_save.h"

namespace files {

// Writes `weights` to `path`: line y holds cell (x, y) for x = 0 to 15 as
// "%02X" joined by '|'; every line ends with CR LF, 784 bytes for values
// 0 to 255. Saved through SaveFileSafely, with its failures.
SaveResult SaveWeightsFile(const core::Grid& weights, const std::string& path);
// Sets `writer` up as SaveWeightsFile does and inserts the 16 rows of `weights`.
void WriteWeights(csv::ofstream& writer, const core::Grid& weights);

}  // namespace files

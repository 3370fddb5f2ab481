// Tests of what is kept of a robot's standard error.
#include "robot/error_log.h"

#include <gtest/gtest.h>

#include <string>

namespace robot {
namespace {

TEST(ErrorLogTest, KeepsTheLastBytesAndCountsTheRest) {
  ErrorLog log;
  log.Append("abc");
  EXPECT_EQ(log.Kept(), "abc");
  EXPECT_EQ(log.LeftOut(), 0u);
  std::string written = "abc";
  for (int i = 0; i < 50; ++i) {
    const std::string piece(5000, static_cast<char>('a' + i % 26));
    log.Append(piece);
    written += piece;
  }
  EXPECT_EQ(log.Kept(), std::string_view(written).substr(written.size() - ErrorLog::KEPT_BYTES));
  EXPECT_EQ(log.LeftOut(), written.size() - ErrorLog::KEPT_BYTES);
}

}  // namespace
}  // namespace robot

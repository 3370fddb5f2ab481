// The runner's memory stays small and flat whatever it is given: kestrune-sim
// runs in a child process under an address-space limit on an endless device,
// a huge sparse file and a million bad lines, and must end with its message
// and exit status instead of running out of memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/resource.h>  // rlim_t

#include "files/maze_file.h"
#include "tests/runner/json.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer reserves terabytes of address space for itself, so only
// the resident set can be bounded in that build.
constexpr bool kLimitAddressSpace = false;
constexpr long kMaxResidentKiB = 512 * 1024;
#else
constexpr bool kLimitAddressSpace = true;
constexpr long kMaxResidentKiB = 64 * 1024;
#endif
constexpr rlim_t kAddressSpace = rlim_t{256} << 20;

struct Outcome {
  int status = -1;  // the exit status, or -1 when a signal ended the child
  std::string out;
  std::string err;
  long max_resident_kib = 0;
};

// Runs kestrune-sim on `maze` with its output in files of `dir`.
Outcome RunLimited(const TempDir& dir, const std::string& maze) {
  test_support::ChildOptions options;
  options.out = dir / "stdout";
  options.err = dir / "stderr";
  options.address_space = kLimitAddressSpace ? kAddressSpace : 0;
  const test_support::ChildOutcome child = test_support::RunChild({KESTRUNE_SIM, maze}, options);
  Outcome outcome;
  outcome.status = child.status;
  outcome.out = ReadBytes(options.out);
  outcome.err = ReadBytes(options.err);
  outcome.max_resident_kib = child.max_resident_kib;
  return outcome;
}

TEST(RunnerLimitsTest, EndlessOrHugeInputEndsWithAReadErrorInLittleMemory) {
  TempDir dir;
  const std::string sparse = dir / "sparse.maze";
  WriteBytes(sparse, "");
  std::filesystem::resize_file(sparse, std::uintmax_t{64} << 30);
  for (const std::string& maze : {std::string("/dev/zero"), sparse}) {
    SCOPED_TRACE(maze);
    const Outcome outcome = RunLimited(dir, maze);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "kestrune-sim: cannot read " + maze +
                               ": longer than 16777216 bytes, far more than a maze holds; "
                               "reading stopped after line 0\n");
    EXPECT_LT(outcome.max_resident_kib, kMaxResidentKiB);
  }
}

TEST(RunnerLimitsTest, AMillionBadLinesStopAtTheHundredthInLittleMemory) {
  TempDir dir;
  const std::string maze = dir / "bad.maze";
  std::string bytes;
  for (int i = 0; i < 1000000; ++i) bytes += "x,1\r\n";
  WriteBytes(maze, bytes);

  const Outcome outcome = RunLimited(dir, maze);
  EXPECT_EQ(outcome.status, 0) << outcome.err;  // the empty board it leaves is solved
  EXPECT_EQ(outcome.err, "");
  EXPECT_LT(outcome.max_resident_kib, kMaxResidentKiB);
  ASSERT_FALSE(outcome.out.empty());
  ASSERT_EQ(outcome.out.find('\n'), outcome.out.size() - 1) << "one line";
  const testjson::Value run =
      testjson::Parser(outcome.out.substr(0, outcome.out.size() - 1)).ParseDocument();
  const testjson::Array& errors = run["errors"].array();
  ASSERT_EQ(errors.size(), files::MAX_BAD_LINES + 1);
  EXPECT_EQ(errors[99]["line"].integer(), 100);
  EXPECT_EQ(errors[100]["line"].integer(), 100);
  EXPECT_EQ(errors[100]["message"].string(), "Load Maze stopped at line no.:100, filename:" + maze +
                                                 ", after 100 lines that did not convert");
  EXPECT_TRUE(run["completed"].boolean());
}

}  // namespace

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

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "files/maze_file.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/json.h"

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
  const std::string out_path = dir / "stdout";
  const std::string err_path = dir / "stderr";
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(120);
    if (kLimitAddressSpace) {
      const rlimit limit{kAddressSpace, kAddressSpace};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(121);
    }
    const char* args[] = {KESTRUNE_SIM, maze.c_str(), nullptr};
    ::execv(KESTRUNE_SIM, const_cast<char* const*>(args));
    ::_exit(122);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child) throw std::runtime_error("wait4 failed");
  Outcome outcome;
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.out = ReadBytes(out_path);
  outcome.err = ReadBytes(err_path);
  outcome.max_resident_kib = usage.ru_maxrss;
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
    EXPECT_EQ(outcome.err, "kestrune-sim: cannot read " + maze + ": " + maze +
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
  EXPECT_EQ(errors[100]["message"].string(),
            "Load Maze stopped at line no.:100, filename:" + maze +
                ", after 100 lines that did not convert");
  EXPECT_TRUE(run["completed"].boolean());
}

}  // namespace

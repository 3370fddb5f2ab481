// The runner's output over a few thousand seeded mazes, held against digests
// of the output a known-good runner wrote for the same mazes: every JSON line,
// every saved map, the messages and the exit status, byte for byte.
//
// The digests are in tests/runner/fixtures/runner_digests.txt. To write them
// anew (only when the output is meant to change), run this test with
// KESTRUNE_WRITE_RUNNER_DIGESTS set to the path of that file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/maze_generator.h"
#include "csv/ofstream.h"
#include "files/maze_file.h"
#include "runner/batch.h"
#include "runner/generate.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr std::uint32_t SET_SEED = 20261221;
constexpr std::uint32_t MAZES = 3000;

// FNV-1a, 64 bits: enough to tell one output from another.
std::string Digest(const std::string& bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

void Block(core::Grid& maze, std::initializer_list<core::Cell> cells) {
  for (const core::Cell c : cells) maze[core::CellIndex(c)] = core::CELL_OBSTACLE;
}

// Maze `number` of the set: half corridors, half scattered obstacles at four
// densities, and among them files a user could make by hand: an obstacle on
// the start or the goal, a start shut in on all sides, a goal walled off.
core::Grid MazeOf(std::uint32_t number) {
  const std::uint32_t seed = runner::MazeSeed(SET_SEED, number);
  core::Grid maze = number % 2 == 0
                        ? core::GenerateMaze(core::MazeKind::Corridors, seed)
                        : core::GenerateMaze(core::MazeKind::Scatter, seed,
                                             0.1 + 0.1 * static_cast<double>(number / 2 % 4));
  if (number % 10 == 3) Block(maze, {core::START_CELL});
  if (number % 10 == 7) Block(maze, {core::GOAL_CELL});
  if (number % 25 == 5) Block(maze, {{1, 15}, {0, 14}});
  if (number % 50 == 9) Block(maze, {{11, 3}, {13, 3}, {12, 2}, {12, 4}});
  return maze;
}

// The line without its "shortest" pair, which came after the digests were
// taken and after every key they cover, so that they still prove those keys
// unchanged. A line without the pair is marked, and so fails its digest.
std::string WithoutShortest(std::string line) {
  const std::size_t at = line.rfind(",\"shortest\":");
  if (at == std::string::npos) return line + " (no shortest)";
  line.erase(at, line.find_first_of(",}", at + 1) - at);
  return line;
}

// One batch over `mazes`: a line per maze with the digest of its JSON line
// and, with `maps`, of the map saved for it; then the messages and the status.
std::vector<std::string> DigestBatch(const test_support::TempDir& dir,
                                     const std::vector<std::string>& mazes, std::uint64_t max_ticks,
                                     bool maps) {
  runner::BatchOptions options;
  options.max_ticks = max_ticks;
  if (maps) {
    options.weights_dir = dir / "maps";
    std::filesystem::create_directories(options.weights_dir);
  }
  options.jobs = 1;
  options.mazes = mazes;
  std::ostringstream out;
  std::ostringstream err;
  const int status = runner::RunBatch(options, out, err);

  // The paths in the lines and the messages are those of the temporary
  // folder, a new one each time.
  const auto relative = [&dir](std::string text) {
    for (std::size_t at; (at = text.find(dir.path().string())) != std::string::npos;)
      text.replace(at, dir.path().string().size(), "DIR");
    return text;
  };
  std::vector<std::string> digests;
  std::istringstream lines(out.str());
  std::string line;
  for (const std::string& maze : mazes) {
    const std::string name = std::filesystem::path(maze).filename().string();
    if (!std::getline(lines, line)) line = "(no line)";
    std::string digest = name + " " + Digest(relative(WithoutShortest(line)));
    if (maps) {
      const std::string map = dir / ("maps/" + name.substr(0, name.size() - 5) + ".wei");
      digest += " map " + Digest(test_support::ReadBytes(map));
    }
    digests.push_back(digest);
  }
  digests.push_back("messages " + Digest(relative(err.str())) + " status " +
                    std::to_string(status));
  return digests;
}

TEST(RunnerFixtureTest, OutputOverSeededMazesIsByteForByteTheKnownOne) {
  const test_support::TempDir dir;
  std::vector<std::string> mazes;
  for (std::uint32_t number = 1; number <= MAZES; ++number) {
    const std::string path = dir / runner::MazeFileName(number, MAZES);
    // Written without the safe save's syncing: thousands of syncs would
    // take the test's time for nothing.
    csv::ofstream writer;
    files::WriteMaze(writer, MazeOf(number));
    test_support::WriteBytes(path, writer.contents());
    mazes.push_back(path);
  }
  // Walled-off goals run into the tick limit; some beyond the steps whose
  // paths are kept, so that their lines are written by replaying the run.
  std::vector<std::string> long_runs;
  for (std::uint32_t number = 9; number <= MAZES && long_runs.size() < 6; number += 50)
    long_runs.push_back(mazes[number - 1]);

  // Maps are saved, and synced, for one maze in ten.
  std::vector<std::string> mapped;
  for (std::size_t i = 0; i < mazes.size(); i += 10) mapped.push_back(mazes[i]);

  std::vector<std::string> digests = DigestBatch(dir, mazes, 3000, false);
  for (const std::string& line : DigestBatch(dir, mapped, 3000, true))
    digests.push_back("mapped " + line);
  for (const std::string& line : DigestBatch(dir, long_runs, runner::KEPT_PATH_STEPS + 100, false))
    digests.push_back("long " + line);

  if (const char* target = std::getenv("KESTRUNE_WRITE_RUNNER_DIGESTS")) {
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    for (const std::string& line : digests) out << line << "\n";
    ASSERT_TRUE(out.flush()) << target;
    GTEST_SKIP() << "digests written to " << target;
  }

  std::ifstream known(KESTRUNE_RUNNER_DIGESTS);
  ASSERT_TRUE(known) << KESTRUNE_RUNNER_DIGESTS;
  std::vector<std::string> expected;
  for (std::string line; std::getline(known, line);) expected.push_back(line);
  ASSERT_EQ(expected.size(), digests.size());
  int differing = 0;
  for (std::size_t i = 0; i < digests.size() && differing < 10; ++i) {
    if (digests[i] != expected[i]) ++differing;
    EXPECT_EQ(expected[i], digests[i]);
  }
}

}  // namespace

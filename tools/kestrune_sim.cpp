// kestrune-sim: runs .maze files without a window and prints one JSON line
// per maze, for checking many mazes at once.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "files/weights_file.h"
#include "kestrune/version.h"
#include "tools/sim.h"

namespace {

constexpr int EXIT_ALL_COMPLETED = 0;
constexpr int EXIT_FAILURE_TO_READ = 1;
constexpr int EXIT_BOUND_REACHED = 2;

constexpr const char* USAGE =
    "Usage: kestrune-sim [--max-ticks N] [--weights-dir DIR] FILE.maze...\n"
    "\n"
    "Runs each maze as Kestrune does when a user loads it and presses Start,\n"
    "ticking at once instead of every 250 ms, and prints one JSON object per\n"
    "maze on its own line.\n"
    "\n"
    "  --max-ticks N       stop a run after N ticks in all (default 10000)\n"
    "  --weights-dir DIR   also save each robot's final map as DIR/NAME.wei\n"
    "  --help              show this help and exit\n"
    "  --version           show the version and exit\n"
    "\n"
    "Exit status: 0 when every maze was completed, 2 when a run reached the\n"
    "tick limit, 1 when a file could not be read or an argument is wrong.\n";

int UsageError(const std::string& message) {
  std::cerr << "kestrune-sim: " << message << "\n" << USAGE;
  return EXIT_FAILURE_TO_READ;
}

bool ParseCount(std::string_view text, std::uint64_t& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && !text.empty();
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t max_ticks = sim::DEFAULT_MAX_TICKS;
  std::string weights_dir;
  std::vector<std::string> mazes;

  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << USAGE;
      return EXIT_ALL_COMPLETED;
    }
    if (arg == "--version") {
      std::cout << "kestrune-sim " << kestrune::VERSION << "\n";
      return EXIT_ALL_COMPLETED;
    }
    if (arg == "--max-ticks" || arg == "--weights-dir") {
      if (i + 1 == argc) return UsageError(std::string(arg) + " needs a value");
      const std::string_view value = argv[++i];
      if (arg == "--weights-dir") {
        weights_dir = value;
      } else if (!ParseCount(value, max_ticks)) {
        return UsageError("--max-ticks takes a whole number, not '" + std::string(value) + "'");
      }
      continue;
    }
    if (arg == "--") {
      for (++i; i < argc; ++i) mazes.emplace_back(argv[i]);
      break;
    }
    if (arg.size() > 1 && arg[0] == '-') return UsageError("unknown option '" + std::string(arg) + "'");
    mazes.emplace_back(arg);
  }
  if (mazes.empty()) return UsageError("no maze file given");
  if (!weights_dir.empty() && !std::filesystem::is_directory(weights_dir)) {
    return UsageError("--weights-dir '" + weights_dir + "' is not a folder");
  }

  bool unreadable = false;
  bool bounded = false;
  for (const std::string& maze : mazes) {
    const sim::MazeRun run = sim::RunMaze(maze, max_ticks);
    if (!run.opened) {
      std::cerr << "kestrune-sim: cannot read " << maze << ": " << run.open_error << "\n";
      unreadable = true;
      continue;
    }
    std::cout << sim::MazeRunJson(maze, run) << "\n" << std::flush;
    if (!run.completed) bounded = true;
    if (!weights_dir.empty()) {
      const std::filesystem::path target =
          std::filesystem::path(weights_dir) /
          std::filesystem::path(maze).filename().replace_extension(".wei");
      const files::SaveResult saved = files::SaveWeightsFile(run.model.WeightGrid, target.string());
      if (!saved.ok) {
        std::cerr << "kestrune-sim: cannot save " << target.string() << ": " << saved.error << "\n";
        unreadable = true;
      }
    }
  }
  if (unreadable) return EXIT_FAILURE_TO_READ;
  return bounded ? EXIT_BOUND_REACHED : EXIT_ALL_COMPLETED;
}

// kestrune-sim: runs .maze files without a window and prints one JSON line
// per maze, for checking many mazes at once; also makes sets of random mazes.
#include <charconv>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "kestrune/version.h"
#include "tools/batch.h"
#include "tools/generate.h"
#include "tools/report.h"

namespace {

constexpr const char* USAGE =
    "Usage: kestrune-sim [--max-ticks N] [--weights-dir DIR] [--jobs N]\n"
    "                    [--pictures DIR] [--pictures-map] [--report FILE.html]\n"
    "                    FILE.maze...\n"
    "       kestrune-sim --generate N --out DIR [--kind corridors|scatter]\n"
    "                    [--density P] [--seed S] [--force]\n"
    "\n"
    "Runs each maze as Kestrune does when a user loads it and presses Start,\n"
    "ticking at once instead of every 250 ms, and prints one JSON object per\n"
    "maze on its own line, in the order of the files.\n"
    "\n"
    "  --max-ticks N       stop a run after N ticks in all (default 10000)\n"
    "  --weights-dir DIR   also save each robot's final map as DIR/NAME.wei;\n"
    "                      DIR is made if missing\n"
    "  --jobs N            run N mazes at a time, 1 to 1024 (default: the\n"
    "                      number of processors this process may use); the\n"
    "                      output is the same for every N\n"
    "  --pictures DIR      also draw each run as DIR/NAME.svg: the board, the\n"
    "                      ways of both passes and a caption; DIR is made if\n"
    "                      missing\n"
    "  --pictures-map      draw the robot's final map in the pictures, as the\n"
    "                      distances in the cells\n"
    "  --report FILE.html  also write one page with the summary and a row per\n"
    "                      maze with its picture (in the --pictures folder, or\n"
    "                      else in FILE-pictures beside the page)\n"
    "  --help              show this help and exit\n"
    "  --version           show the version and exit\n"
    "\n"
    "With --generate it runs nothing and writes N random mazes (1 to 1000000)\n"
    "as DIR/maze-0001.maze, DIR/maze-0002.maze and on, then prints \"seed S\":\n"
    "the same S with the same options makes the same files again.\n"
    "\n"
    "  --out DIR           the folder for the mazes, made if missing\n"
    "  --kind KIND         corridors (default): passages one cell wide, every\n"
    "                      free cell reachable; scatter: obstacles at random,\n"
    "                      always with a way from the start to the goal\n"
    "  --density P         share of obstacle cells for scatter, 0 to 0.6\n"
    "                      (default 0.25)\n"
    "  --seed S            the set's seed, 0 to 4294967295 (default: random)\n"
    "  --force             replace files of an earlier set\n"
    "\n"
    "Exit status: 0 when every maze was completed (or the set was written),\n"
    "2 when a run reached the tick limit, 1 when a file could not be read or\n"
    "written, a folder could not be made, the output could not be written or\n"
    "an argument is wrong.\n";

int UsageError(const std::string& message) {
  std::cerr << "kestrune-sim: " << message << "\n" << USAGE;
  return sim::EXIT_FAILURE_TO_READ;
}

// The exit status once everything printed has been written: output that
// could not be written (a full disk, a closed pipe) is a failure too, or a
// set's seed, its only record, would be lost without a word.
int Finish(int status) {
  std::cout.flush();
  if (std::cout) return status;
  std::cerr << "kestrune-sim: cannot write the output\n";
  return sim::EXIT_FAILURE_TO_READ;
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && !text.empty();
}

}  // namespace

int main(int argc, char** argv) {
  sim::BatchOptions batch;
  batch.jobs = sim::AvailableCores();
  bool generating = false;
  sim::GenerateOptions wanted;
  std::vector<std::string> generate_only;  // options given that need --generate
  bool density_given = false;

  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << USAGE;
      return Finish(sim::EXIT_ALL_COMPLETED);
    }
    if (arg == "--version") {
      std::cout << "kestrune-sim " << kestrune::VERSION << "\n";
      return Finish(sim::EXIT_ALL_COMPLETED);
    }
    if (arg == "--force") {
      wanted.force = true;
      generate_only.emplace_back(arg);
      continue;
    }
    if (arg == "--pictures-map") {
      batch.pictures_map = true;
      continue;
    }
    if (arg == "--pictures" || arg == "--report") {
      if (i + 1 == argc) return UsageError(std::string(arg) + " needs a value");
      (arg == "--pictures" ? batch.pictures_dir : batch.report) = argv[++i];
      continue;
    }
    if (arg == "--max-ticks" || arg == "--weights-dir" || arg == "--jobs" || arg == "--generate" ||
        arg == "--out" || arg == "--kind" || arg == "--density" || arg == "--seed") {
      if (i + 1 == argc) return UsageError(std::string(arg) + " needs a value");
      const std::string_view value = argv[++i];
      const std::string quoted = "'" + std::string(value) + "'";
      if (arg == "--weights-dir") {
        batch.weights_dir = value;
      } else if (arg == "--max-ticks") {
        if (!ParseNumber(value, batch.max_ticks)) {
          return UsageError("--max-ticks takes a whole number, not " + quoted);
        }
      } else if (arg == "--jobs") {
        if (!ParseNumber(value, batch.jobs) || batch.jobs == 0 || batch.jobs > sim::MAX_JOBS) {
          return UsageError("--jobs takes a whole number from 1 to 1024, not " + quoted);
        }
      } else if (arg == "--generate") {
        if (!ParseNumber(value, wanted.count) || wanted.count == 0 ||
            wanted.count > sim::MAX_GENERATED_MAZES) {
          return UsageError("--generate takes a whole number from 1 to 1000000, not " + quoted);
        }
        generating = true;
      } else {
        generate_only.emplace_back(arg);
        if (arg == "--out") {
          wanted.out_dir = value;
        } else if (arg == "--kind") {
          if (value == "corridors") {
            wanted.kind = core::MazeKind::Corridors;
          } else if (value == "scatter") {
            wanted.kind = core::MazeKind::Scatter;
          } else {
            return UsageError("--kind is corridors or scatter, not " + quoted);
          }
        } else if (arg == "--density") {
          if (!ParseNumber(value, wanted.density) || !(wanted.density >= 0.0) ||
              !(wanted.density <= core::MAX_SCATTER_DENSITY)) {
            return UsageError("--density takes a number from 0 to 0.6, not " + quoted);
          }
          density_given = true;
        } else {
          std::uint32_t seed = 0;
          if (!ParseNumber(value, seed)) {
            return UsageError("--seed takes a whole number from 0 to 4294967295, not " + quoted);
          }
          wanted.seed = seed;
        }
      }
      continue;
    }
    if (arg == "--") {
      for (++i; i < argc; ++i) batch.mazes.emplace_back(argv[i]);
      break;
    }
    if (arg.size() > 1 && arg[0] == '-')
      return UsageError("unknown option '" + std::string(arg) + "'");
    batch.mazes.emplace_back(arg);
  }

  if (generating) {
    if (!batch.mazes.empty()) return UsageError("--generate runs no maze files");
    if (wanted.out_dir.empty()) return UsageError("--generate needs --out DIR");
    if (density_given && wanted.kind != core::MazeKind::Scatter) {
      return UsageError("--density is for --kind scatter");
    }
    return Finish(sim::GenerateMazes(wanted, std::cout, std::cerr));
  }
  if (!generate_only.empty()) return UsageError(generate_only.front() + " needs --generate");
  if (batch.mazes.empty()) return UsageError("no maze file given");
  if (!batch.weights_dir.empty() && !sim::MakeFolder(batch.weights_dir, std::cerr)) {
    return sim::EXIT_FAILURE_TO_READ;
  }
  if (batch.pictures_map && batch.pictures_dir.empty() && batch.report.empty()) {
    return UsageError("--pictures-map needs --pictures or --report");
  }
  if (!batch.report.empty() && batch.pictures_dir.empty()) {
    batch.pictures_dir = sim::PicturesFolderBeside(batch.report);
  }
  if (!batch.pictures_dir.empty() && !sim::MakeFolder(batch.pictures_dir, std::cerr)) {
    return sim::EXIT_FAILURE_TO_READ;
  }
  return Finish(sim::RunBatch(batch, std::cout, std::cerr));
}

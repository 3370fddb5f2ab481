// Making a set of random mazes on disk.
#include "runner/generate.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>
#include <utility>
#include <vector>

#include "files/maze_file.h"
#include "files/safe_save.h"
#include "runner/file_helpers.h"
#include "runner/maze_set.h"

namespace runner {

std::uint32_t MazeSeed(std::uint32_t set_seed, std::uint32_t number) {
  // One splitmix64 step over the pair, so that neighbouring numbers and sets
  // give unrelated seeds.
  std::uint64_t z = (std::uint64_t{set_seed} << 32 | number) + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<std::uint32_t>(z >> 32);
}

std::string MazeFileName(std::uint32_t number, std::uint32_t count, const std::string& prefix) {
  const int width = std::max(4, static_cast<int>(std::to_string(count).size()));
  char digits[16];
  std::snprintf(digits, sizeof digits, "%0*u", width, static_cast<unsigned>(number));
  return prefix + digits + ".maze";
}

ExitStatus GenerateMazes(const GenerateOptions& options, std::ostream& out, std::ostream& err) {
  namespace fs = std::filesystem;
  const fs::path dir(options.out_dir);
  const std::uint32_t total = options.total != 0 ? options.total : options.count;
  const std::uint32_t last = options.first + (options.count - 1);
  const auto target_of = [&](std::uint32_t number) {
    return dir / MazeFileName(number, total, options.prefix);
  };
  if (!MakeFolder(options.out_dir, err)) return EXIT_FAILED;
  const MazeSet set{.seed = options.seed ? *options.seed : std::random_device{}(),
                    .kind = options.kind,
                    .density = options.kind == core::MazeKind::Scatter ? options.density : 0.0,
                    .first = options.first,
                    .count = options.count,
                    .total = total,
                    .prefix = options.prefix,
                    .command_line = options.command_line};
  const fs::path set_file = dir / SetFileName(set);
  // The set files of other sets whose mazes are named as these.
  std::vector<SetFile> others;
  for (SetFile& file : SetFilesIn(options.out_dir)) {
    if (file.set.NamedAlike(set) && !file.set.SameSet(set)) others.push_back(std::move(file));
  }
  if (!options.force) {
    for (std::uint32_t number = options.first; number <= last + 1; ++number) {
      // After the mazes, the set's file.
      const fs::path target = number <= last ? target_of(number) : set_file;
      std::error_code error;
      const fs::file_status status = fs::symlink_status(target, error);
      if (fs::exists(status)) {
        err << "kestrune-sim: " << target.string()
            << " already exists; give --force to replace the set\n";
        return EXIT_FAILED;
      }
      if (error && status.type() != fs::file_type::not_found) {
        err << "kestrune-sim: cannot look at " << target.string() << ": " << error.message()
            << "\n";
        return EXIT_FAILED;
      }
    }
    if (!others.empty()) {
      const MazeSet& other = others.front().set;
      err << "kestrune-sim: " << others.front().path << " records another set, of " << other.total
          << " mazes " << GeneratedWords(other, other.Part())
          << "; give --force to replace the set\n";
      return EXIT_FAILED;
    }
  }
  for (const SetFile& file : others) {
    std::error_code error;
    if (!fs::remove(file.path, error) && error) {
      err << "kestrune-sim: cannot remove " << file.path << ": " << error.message() << "\n";
      return EXIT_FAILED;
    }
  }
  for (std::uint32_t number = options.first; number <= last; ++number) {
    const core::Grid maze =
        core::GenerateMaze(options.kind, MazeSeed(set.seed, number), options.density);
    const files::SaveResult saved = files::SaveMazeFile(maze, target_of(number).string());
    if (!saved.ok) {
      err << "kestrune-sim: cannot save " << saved.error << "\n";
      return EXIT_FAILED;
    }
  }
  // Last, so that it records only mazes that are all there.
  files::ReplacingFile record;
  files::SaveResult saved = record.Create(set_file.string());
  if (saved.ok) {
    record.Write(SetFileText(set));
    saved = record.Commit(true);
  }
  // The mazes are all there: their seed is said even without their record.
  out << "seed " << set.seed << "\n";
  if (!saved.ok) {
    err << "kestrune-sim: cannot save " << saved.error << "\n";
    return EXIT_FAILED;
  }
  return EXIT_COMPLETED;
}

}  // namespace runner

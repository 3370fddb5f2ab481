// Loading each file and saying what the reader made of it.
#include "runner/check.h"

#include "core/model.h"
#include "files/maze_file.h"

namespace runner {

ExitStatus CheckMazes(const std::vector<std::string>& mazes, std::ostream& out, std::ostream& err) {
  ExitStatus status = EXIT_COMPLETED;
  for (const std::string& maze : mazes) {
    core::Grid grid{};
    const files::LoadResult load = files::LoadMazeFile(grid, maze);
    if (!load.opened || !load.read_error.empty()) {
      out.flush();
      // The reader's messages begin with the file's path.
      err << "kestrune-sim: cannot read " << (load.opened ? load.read_error : load.open_error)
          << "\n";
      status = EXIT_FAILED;
      continue;
    }
    if (load.errors.empty()) out << maze << ": fine\n";
    for (const files::LoadError& error : load.errors)
      out << maze << ": line " << error.line << ": " << error.message << "\n";
    if (!load.errors.empty()) status = EXIT_FAILED;
  }
  return status;
}

}  // namespace runner

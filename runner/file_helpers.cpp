// Folders made for the runner's output.
#include "runner/file_helpers.h"

#include <filesystem>
#include <system_error>

namespace runner {

bool MakeFolder(const std::string& dir, std::ostream& err) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::create_directories(dir, error);
  if (!error && fs::is_directory(dir, error)) return true;
  err << "kestrune-sim: cannot make the folder " << dir << ": "
      << (error ? error.message() : "a file of that name is in the way") << "\n";
  return false;
}

}  // namespace runner

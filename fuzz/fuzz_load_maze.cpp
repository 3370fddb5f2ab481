// Fuzz target for reading .maze files: the reader over every field with the
// Load Maze settings, then the whole load into a grid, which must hold only
// cell codes or the values it had before.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "csv/ifstream.h"
#include "files/maze_file.h"

namespace {

constexpr std::int32_t kUntouched = 7;

// The file each input is written to, removed when the fuzzer exits.
class InputFile {
 public:
  InputFile()
      : path_((std::filesystem::temp_directory_path() /
               ("fuzz_load_maze." + std::to_string(::getpid()) + ".maze"))
                  .string()) {}
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

const std::string& InputPath() {
  static const InputFile file;
  return file.path();
}

void Check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

void UseMazeSettings(csv::ifstream& reader) {
  reader.use_delimiter(',', "$$");
  reader.strip_quotes(true, '"', "&quot;");
}

// Each line of the input as the reader splits it, before the carriage
// return and the byte-order mark are dropped.
struct Line {
  std::size_t length = 0;
  std::size_t max_fields = 1;  // a field ends at a comma, a CR or the line end
};

std::vector<Line> Lines(const std::string& bytes) {
  std::vector<Line> lines(1);
  for (const char c : bytes) {
    if (c == '\n') {
      lines.emplace_back();
      continue;
    }
    ++lines.back().length;
    if (c == ',' || c == '\r') {
      ++lines.back().max_fields;
    }
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(InputPath(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Check(static_cast<bool>(out.flush()));
  }
  const std::vector<Line> lines = Lines(bytes);

  // Every field of every line: decoding never makes a field longer than its
  // line, and past the last field there are only empty ones.
  {
    csv::ifstream reader(InputPath().c_str());
    UseMazeSettings(reader);
    std::size_t index = 0;
    while (reader.next_line()) {
      Check(index < lines.size());
      const Line& line = lines[index];
      for (std::size_t i = 0; i < line.max_fields; ++i) {
        Check(reader.next_field().size() <= line.length);
      }
      Check(reader.next_field().empty());
      ++index;
    }
  }

  // The same with the conversions of Load Maze, one more field than a row has.
  {
    csv::ifstream reader(InputPath().c_str());
    UseMazeSettings(reader);
    while (reader.next_line()) {
      for (int x = 0; x <= core::GRID_SIZE; ++x) {
        int value = 0;
        try {
          reader >> value;
        } catch (const std::runtime_error&) {
        }
      }
    }
  }

  core::Grid maze;
  maze.fill(kUntouched);
  const files::LoadResult result = files::LoadMazeFile(maze, InputPath());
  Check(result.opened);
  for (const std::int32_t cell : maze) {
    Check(cell == core::CELL_OBSTACLE || cell == core::CELL_OPEN || cell == kUntouched);
  }
  Check(result.errors.size() <= lines.size());
  return 0;
}

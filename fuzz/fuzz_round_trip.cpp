// Fuzz target for the writer: a grid, a map of weights or rows of arbitrary
// fields go out through csv::ofstream and must come back unchanged through
// the reader (the maze through Load Maze itself). The first byte of the
// input picks which of the three, so that each input runs one round trip
// and a mutation of one does not pay for the other two.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "csv/ifstream.h"
#include "csv/ofstream.h"
#include "files/maze_file.h"
#include "files/weights_file.h"
#include "fuzz/memory_file.h"
#include "fuzz/oracle.h"

namespace {

using fuzz::Check;

constexpr std::size_t kGridBytes = 32;  // one bit per cell
// Keeps every row of fields, escaped and quoted, within the kept line length.
constexpr std::size_t kMaxFieldBytes = 8192;

using Field = std::variant<std::string, int>;
using Row = std::vector<Field>;

std::uint8_t Take(const std::uint8_t*& data, std::size_t& size) {
  if (size == 0) return 0;
  --size;
  return *data++;
}

FUZZ_ORACLE_BEGIN

// What the writer promises to give back: a text without line breaks, dollar
// signs or "&quot;".
std::string Writable(std::string text) {
  std::string out;
  for (const char c : text) {
    if (c == '\r' || c == '\n' || c == '$') continue;
    out += c;
    if (out.size() >= 6 && out.compare(out.size() - 6, 6, "&quot;") == 0) out.pop_back();
  }
  return out;
}

// Load Maze gives back every obstacle of `maze` from the file at `path`.
void CheckMazeLoads(const core::Grid& maze, const std::string& path) {
  core::Grid loaded;
  loaded.fill(-1);
  const files::LoadResult result = files::LoadMazeFile(loaded, path);
  Check(result.opened && result.read_error.empty() && result.errors.empty());
  for (std::size_t i = 0; i < maze.size(); ++i) {
    Check(loaded[i] == (maze[i] == core::CELL_OBSTACLE ? core::CELL_OBSTACLE : core::CELL_OPEN));
  }
}

// The file at `path` holds `weights` as two-digit hexadecimal values.
void CheckWeightsRead(const core::Grid& weights, const std::string& path) {
  csv::ifstream reader(path.c_str());
  reader.use_delimiter('|', "");
  for (std::int32_t y = 0; y < core::GRID_SIZE; ++y) {
    Check(reader.next_line());
    for (std::int32_t x = 0; x < core::GRID_SIZE; ++x) {
      const std::string& field = reader.next_field();
      Check(field.size() == 2 && field.find_first_not_of("0123456789ABCDEF") == std::string::npos);
      Check(std::stoi(field, nullptr, 16) == weights[core::CellIndex({x, y})]);
    }
    Check(reader.next_field().empty());
  }
  Check(!reader.next_line());
}

// Read with the settings of Load Maze, the file at `path` gives back `rows`.
void CheckRowsRead(const std::vector<Row>& rows, const std::string& path) {
  csv::ifstream reader(path.c_str());
  reader.use_delimiter(',', "$$");
  reader.strip_quotes(true, '"', "&quot;");
  for (const Row& row : rows) {
    Check(reader.next_line());
    for (const Field& field : row) {
      if (const int* number = std::get_if<int>(&field)) {
        int value = 0;
        reader >> value;
        Check(value == *number);
      } else {
        Check(reader.next_field() == std::get<std::string>(field));
      }
    }
    Check(reader.next_field().empty());
  }
  Check(!reader.next_line());
}

FUZZ_ORACLE_END

// Rows at byte 0x0A, fields at 0x09; a field that starts with 0x02 and has
// four more bytes is the int they hold.
std::vector<Row> Rows(const std::string& text) {
  std::vector<Row> rows;
  std::size_t row_start = 0;
  while (row_start <= text.size()) {
    std::size_t row_end = text.find('\n', row_start);
    if (row_end == std::string::npos) row_end = text.size();
    Row& row = rows.emplace_back();
    std::size_t field_start = row_start;
    for (;;) {
      std::size_t field_end = text.find('\t', field_start);
      if (field_end == std::string::npos || field_end > row_end) field_end = row_end;
      const std::string field = text.substr(field_start, field_end - field_start);
      if (field.size() == 5 && field[0] == '\x02') {
        std::int32_t value = 0;
        std::memcpy(&value, field.data() + 1, sizeof value);
        row.emplace_back(static_cast<int>(value));
      } else {
        row.emplace_back(Writable(field));
      }
      if (field_end == row_end) break;
      field_start = field_end + 1;
    }
    row_start = row_end + 1;
  }
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 + kMaxFieldBytes) return 0;
  fuzz::MemoryFile& input = fuzz::Input();
  csv::ofstream writer;
  switch (Take(data, size) % 3) {
    case 0: {
      // The maze: 528 bytes, and Load Maze gives back every obstacle.
      core::Grid maze{};
      for (std::size_t i = 0; i < kGridBytes; ++i) {
        const std::uint8_t bits = Take(data, size);
        for (std::size_t bit = 0; bit < 8; ++bit) {
          maze[i * 8 + bit] =
              (bits >> bit) & 1 ? core::CELL_OBSTACLE : static_cast<std::int32_t>(bit);
        }
      }
      files::WriteMaze(writer, maze);
      Check(writer.contents().size() == 528);
      input.Fill(writer.contents().data(), writer.contents().size());
      CheckMazeLoads(maze, input.path());
      break;
    }
    case 1: {
      // The weights: 784 bytes of two-digit hexadecimal values that read back.
      core::Grid weights{};
      for (std::int32_t& cell : weights) cell = Take(data, size);
      files::WriteWeights(writer, weights);
      Check(writer.contents().size() == 784);
      input.Fill(writer.contents().data(), writer.contents().size());
      CheckWeightsRead(weights, input.path());
      break;
    }
    default: {
      // Rows of fields with the settings of Save Maze, read with those of
      // Load Maze: texts quoted and escaped, ints plain.
      const std::vector<Row> rows = Rows(std::string(reinterpret_cast<const char*>(data), size));
      writer.use_delimiter(',', "$$");
      writer.quote_text_fields(true, '"', "&quot;");
      for (const Row& row : rows) {
        for (const Field& field : row) {
          if (const int* number = std::get_if<int>(&field)) {
            writer << *number;
          } else {
            writer << std::get<std::string>(field);
          }
        }
        writer << '\n';
      }
      input.Fill(writer.contents().data(), writer.contents().size());
      CheckRowsRead(rows, input.path());
      break;
    }
  }
  return 0;
}

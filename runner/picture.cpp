// The picture of a run: SVG text made from the run alone, so that the same
// run always gives the same bytes.
#include "runner/picture.h"

#include <bitset>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include "palette/board_palette.h"
#include "runner/markup.h"

namespace runner {
namespace {

// The window's geometry at a cell of 40 units: start and goal squares inset
// by 1, obstacles by 2, the robot's disc 3 inside the cell's circle.
constexpr int CELL = 40;
constexpr int BOARD = CELL * core::GRID_SIZE;
constexpr int MARGIN = 8;
constexpr int WIDTH = BOARD + 2 * MARGIN;
constexpr int CAPTION_LINE = 26;
constexpr int CAPTION_TOP = BOARD + 2 * MARGIN;
constexpr int HEIGHT = CAPTION_TOP + 3 * CAPTION_LINE + MARGIN;
static_assert(WIDTH == PICTURE_WIDTH && HEIGHT == PICTURE_HEIGHT);
constexpr int FONT_SIZE = 16;
// About the characters of 16-unit text that fit across the picture.
constexpr std::size_t CAPTION_CHARACTERS = 64;

// The window's colours, from its palette: black board, white lines and obstacles, gold goal,
// green start, a green robot in the first pass and a red one in the second,
// light grey distances, and obstacles not yet sensed dimmed to dark grey.
constexpr palette::HexColour BLACK_HEX = palette::Hex(palette::BLACK);
constexpr palette::HexColour WHITE_HEX = palette::Hex(palette::WHITE);
constexpr palette::HexColour GOLD_HEX = palette::Hex(palette::GOLD);
constexpr palette::HexColour GREEN_HEX = palette::Hex(palette::GREEN);
constexpr palette::HexColour RED_HEX = palette::Hex(palette::RED);
constexpr palette::HexColour GREY_HEX = palette::Hex(palette::GREY);
constexpr palette::HexColour DIMMED_HEX =
    palette::Hex(palette::Over(palette::SHADOW, palette::WHITE));
constexpr const char* BLACK = BLACK_HEX.text;
constexpr const char* WHITE = WHITE_HEX.text;
constexpr const char* GOLD = GOLD_HEX.text;
constexpr const char* GREEN = GREEN_HEX.text;
constexpr const char* RED = RED_HEX.text;
constexpr const char* GREY = GREY_HEX.text;
constexpr const char* DIMMED = DIMMED_HEX.text;
// The passes: sky blue and vermilion, a pair that stays apart for readers
// who do not tell red from green or blue from yellow; the second pass is
// also dashed and narrower, so that it shows on top of the first where
// both went, and in grey print.
constexpr const char* PASS1_COLOUR = "#56B4E9";
constexpr const char* PASS2_COLOUR = "#D55E00";
constexpr const char* PASS1_STROKE = "stroke-width=\"8\"";
constexpr const char* PASS2_STROKE = "stroke-width=\"4\" stroke-dasharray=\"10 8\"";
constexpr const char* FONT = "font-family=\"DejaVu Sans, Verdana, sans-serif\"";

// Tracks keep the board and one cell around it, where a robot shut in
// steps off the board.
constexpr int FRAME = core::GRID_SIZE + 2;

bool InFrame(core::Cell cell) {
  return cell.x >= -1 && cell.x <= core::GRID_SIZE && cell.y >= -1 && cell.y <= core::GRID_SIZE;
}

class TrackBuilder {
 public:
  void Step(core::Cell to) {
    const core::Cell from = from_;
    from_ = to;
    if (!InFrame(from) || !InFrame(to)) return;
    const int dx = to.x - from.x;
    const int dy = to.y - from.y;
    if (dx * dx + dy * dy != 1) return;
    // Both directions of a move are one line: keyed by its left or upper
    // cell and whether it runs across or down.
    const core::Cell first = dx + dy > 0 ? from : to;
    const auto key =
        static_cast<std::size_t>(((first.x + 1) * FRAME + (first.y + 1)) * 2 + (dy != 0 ? 1 : 0));
    if (drawn_[key]) return;
    drawn_[key] = true;
    track_.moves.emplace_back(from, to);
  }
  Track Take() { return std::move(track_); }

 private:
  core::Cell from_ = core::START_CELL;
  std::bitset<FRAME * FRAME * 2> drawn_;
  Track track_;
};

std::string Number(std::int64_t value) { return std::to_string(value); }

int Centre(std::int32_t at) { return at * CELL + CELL / 2; }

std::string Rect(int x, int y, int width, int height, const char* fill) {
  std::string out = "<rect x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" width=\"" +
                    Number(width) + "\" height=\"" + Number(height) + "\"";
  if (fill != nullptr) out += std::string(" fill=\"") + fill + "\"";
  return out + "/>\n";
}

std::string CellSquare(core::Cell cell, int inset, const char* fill) {
  return Rect(cell.x * CELL + inset, cell.y * CELL + inset, CELL - 2 * inset, CELL - 2 * inset,
              fill);
}

// The moves as one path: a line goes on from where the last one ended, and
// a move that starts elsewhere starts a new line.
std::string PathData(const Track& track) {
  std::string data;
  std::optional<core::Cell> at;
  for (const auto& [from, to] : track.moves) {
    if (at != from) data += "M" + Number(Centre(from.x)) + " " + Number(Centre(from.y));
    data += "L" + Number(Centre(to.x)) + " " + Number(Centre(to.y));
    at = to;
  }
  return data;
}

std::string StepsText(std::optional<std::uint64_t> steps, bool begun) {
  if (!steps) return begun ? "not finished" : "not run";
  return std::to_string(*steps) + (*steps == 1 ? " step" : " steps");
}

// The run's outcome, and for a completed one the ratio of its pass 2.
std::string CaptionOutcome(const RunRecord& record) {
  const std::string ratio = StepsOverShortest(record.pass2_ticks, record.shortest);
  if (!record.Completed() || ratio.empty()) return OutcomeText(record);
  return "completed; pass 2 took " + ratio + " times the shortest way";
}

std::string Text(int x, int y, const std::string& markup) {
  return "<text x=\"" + Number(x) + "\" y=\"" + Number(y) + "\">" + markup + "</text>\n";
}

std::string Swatch(int x, int y, const char* colour, const char* stroke) {
  return "<path d=\"M" + Number(x + 4) + " " + Number(y) + "H" + Number(x + 28) +
         "\" fill=\"none\" stroke=\"" + colour + "\" " + stroke + "/>\n";
}

}  // namespace

std::pair<Track, Track> TracksOf(const RunRecord& record) {
  TrackBuilder passes[2];
  record.steps.ForEach(
      [&](std::int32_t pass, core::Cell cell) { passes[pass == 0 ? 0 : 1].Step(cell); });
  return {passes[0].Take(), passes[1].Take()};
}

std::string MazePicture(const RunRecord& record, bool show_map) {
  const core::Model& model = *record.model;
  const std::string file = CleanText(record.file);
  const std::string outcome = CleanText(CaptionOutcome(record));
  const auto [pass1, pass2] = TracksOf(record);

  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + Number(WIDTH) +
         "\" height=\"" + Number(HEIGHT) + "\" viewBox=\"0 0 " + Number(WIDTH) + " " +
         Number(HEIGHT) + "\">\n";
  svg += "<title>" + EscapeMarkup(file) + ": " + EscapeMarkup(outcome) + "</title>\n";
  svg +=
      "<desc>The board of the maze, with the start (green) at the bottom left and the goal "
      "(gold); obstacles are white. Pass 1, the exploration, is the wide solid sky-blue line; "
      "pass 2, the optimized path, the narrow dashed vermilion line. The disc is where the robot "
      "ended.</desc>\n";
  svg += Rect(0, 0, WIDTH, HEIGHT, BLACK);
  svg += "<g transform=\"translate(" + Number(MARGIN) + "," + Number(MARGIN) + ")\">\n";

  std::string lines;
  for (int k = 0; k <= core::GRID_SIZE; ++k) {
    lines += "M" + Number(k * CELL) + " 0V" + Number(BOARD);
  }
  for (int k = 0; k <= core::GRID_SIZE; ++k) {
    lines += "M0 " + Number(k * CELL) + "H" + Number(BOARD);
  }
  svg += "<path class=\"grid\" d=\"" + lines + "\" fill=\"none\" stroke=\"" + WHITE +
         "\" stroke-width=\"1\"/>\n";
  svg += CellSquare(core::GOAL_CELL, 1, GOLD);
  svg += CellSquare(core::START_CELL, 1, GREEN);

  // With the map, obstacles the robot never sensed are dimmed, as the
  // window shows them.
  std::string sensed;
  std::string unsensed;
  for (std::int32_t y = 0; y < core::GRID_SIZE; ++y) {
    for (std::int32_t x = 0; x < core::GRID_SIZE; ++x) {
      const core::Cell cell{x, y};
      if (model.MazeGrid[core::CellIndex(cell)] != core::CELL_OBSTACLE) continue;
      const bool dim = show_map && model.WeightGrid[core::CellIndex(cell)] != core::CELL_OBSTACLE;
      (dim ? unsensed : sensed) += CellSquare(cell, 2, nullptr);
    }
  }
  if (!sensed.empty())
    svg += std::string("<g class=\"obstacles\" fill=\"") + WHITE + "\">\n" + sensed + "</g>\n";
  if (!unsensed.empty()) {
    svg += std::string("<g class=\"unsensed\" fill=\"") + DIMMED + "\">\n" + unsensed + "</g>\n";
  }

  const std::string attributes = "fill=\"none\" stroke-linecap=\"round\" stroke-linejoin=\"round\"";
  if (!pass1.moves.empty()) {
    svg += "<path class=\"pass1\" d=\"" + PathData(pass1) + "\" " + attributes + " stroke=\"" +
           PASS1_COLOUR + "\" " + PASS1_STROKE + "/>\n";
  }
  if (!pass2.moves.empty()) {
    svg += "<path class=\"pass2\" d=\"" + PathData(pass2) + "\" " + attributes + " stroke=\"" +
           PASS2_COLOUR + "\" " + PASS2_STROKE + "/>\n";
  }
  if (core::IsOnBoard(model.RobotCell)) {
    svg += "<circle class=\"robot\" cx=\"" + Number(Centre(model.RobotCell.x)) + "\" cy=\"" +
           Number(Centre(model.RobotCell.y)) + "\" r=\"" + Number(CELL / 2 - 3) + "\" fill=\"" +
           (model.RunPass == 0 ? GREEN : RED) + "\"/>\n";
  }

  if (show_map) {
    svg += std::string("<g class=\"map\" ") + FONT + " font-size=\"" + Number(FONT_SIZE) +
           "\" text-anchor=\"middle\" fill=\"" + GREY + "\">\n";
    for (std::int32_t y = 0; y < core::GRID_SIZE; ++y) {
      for (std::int32_t x = 0; x < core::GRID_SIZE; ++x) {
        const core::Cell cell{x, y};
        const std::int32_t value = model.WeightGrid[core::CellIndex(cell)];
        if (value < 0 || value >= core::CELL_OPEN) continue;
        // Dark on the bright squares of the goal, the start and the robot.
        const bool bright =
            (cell == core::GOAL_CELL || cell == core::START_CELL || cell == model.RobotCell) &&
            model.MazeGrid[core::CellIndex(cell)] != core::CELL_OBSTACLE;
        svg += "<text x=\"" + Number(Centre(x)) + "\" y=\"" +
               Number(Centre(y) + FONT_SIZE * 3 / 8) + "\"" +
               (bright ? std::string(" fill=\"") + BLACK + "\"" : std::string()) + ">" +
               Number(value) + "</text>\n";
      }
    }
    svg += "</g>\n";
  }
  svg += "</g>\n";

  // The caption: the file, the steps of each pass beside its line's look,
  // and the outcome, each cut to the picture's width.
  const int first = CAPTION_TOP + CAPTION_LINE - MARGIN;
  const int second = first + CAPTION_LINE;
  const int third = second + CAPTION_LINE;
  svg += std::string("<g class=\"caption\" ") + FONT + " font-size=\"" + Number(FONT_SIZE) +
         "\" fill=\"" + WHITE + "\">\n";
  svg += Text(MARGIN, first, EscapeMarkup(ShortenText(file, CAPTION_CHARACTERS, true)));
  const int middle = second - FONT_SIZE * 3 / 8;
  svg += Swatch(MARGIN, middle, PASS1_COLOUR, PASS1_STROKE);
  svg += Text(MARGIN + 36, second, "pass 1: " + StepsText(record.pass1_ticks, true));
  svg += Swatch(MARGIN + 224, middle, PASS2_COLOUR, PASS2_STROKE);
  svg += Text(MARGIN + 260, second,
              "pass 2: " + StepsText(record.pass2_ticks, record.pass1_ticks.has_value()));
  svg += Text(MARGIN + 448, second,
              "shortest: " + (record.shortest ? std::to_string(*record.shortest) : "none"));
  svg += Text(MARGIN, third, EscapeMarkup(ShortenText(outcome, CAPTION_CHARACTERS, false)));
  svg += "</g>\n</svg>\n";
  return svg;
}

std::vector<std::string> PictureNames(const std::vector<std::string>& mazes) {
  std::vector<std::string> names;
  names.reserve(mazes.size());
  std::set<std::string> taken;
  // Per NAME the next number to try, so that many mazes of one NAME do not
  // each try all the numbers before theirs.
  std::map<std::string, std::uint64_t> next;
  for (const std::string& maze : mazes) {
    const std::string stem = std::filesystem::path(maze).filename().replace_extension().string();
    std::string name = stem + ".svg";
    if (taken.count(name) != 0) {
      std::uint64_t& k = next.try_emplace(stem, 2).first->second;
      do {
        name = stem + "-" + std::to_string(k++) + ".svg";
      } while (taken.count(name) != 0);
    }
    taken.insert(name);
    names.push_back(std::move(name));
  }
  return names;
}

}  // namespace runner

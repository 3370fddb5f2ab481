// The league's tallies, its rank and its text table.
#include "runner/league.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace runner {
namespace {

constexpr std::string_view NONE = "-";

// `digits`, a whole number in decimal, plus one.
void Increment(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
}

// `steps` over `shortest` in hundredths, a half rounded up as FormatFigure
// rounds. The figure saturates past 2^64 hundredths, a run of more than
// 10^16 ticks, which no run lives to make.
std::uint64_t Hundredths(std::uint64_t steps, std::uint32_t shortest) {
  const std::uint64_t whole = steps / shortest;
  const std::uint64_t rest = steps % shortest;
  const std::uint64_t part = (200 * rest + shortest) / (2 * std::uint64_t{shortest});
  constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();
  if (whole > (MAX - part) / 100) return MAX;
  return whole * 100 + part;
}

// A text table with its columns as wide as their widest cell, two blanks
// apart; numbers to the right, text to the left, and the last column left
// unpadded.
class TextTable {
 public:
  explicit TextTable(std::vector<bool> right) : right_(std::move(right)) {}
  void Add(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }
  std::string Text() const {
    std::vector<std::size_t> widths(right_.size(), 0);
    for (const auto& row : rows_) {
      for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
    }
    std::string text;
    for (const auto& row : rows_) {
      std::string line;
      for (std::size_t i = 0; i < row.size(); ++i) {
        if (i != 0) line += "  ";
        const std::string pad(widths[i] - row[i].size(), ' ');
        line += right_[i] ? pad + row[i] : (i + 1 == row.size() ? row[i] : row[i] + pad);
      }
      text += line + "\n";
    }
    return text;
  }

 private:
  std::vector<bool> right_;
  std::vector<std::vector<std::string>> rows_;
};

// `text` in lines of at most `width` characters, broken at blanks.
std::string Wrapped(std::string_view text, std::size_t width) {
  std::string lines;
  std::size_t line = 0;
  while (!text.empty()) {
    const std::size_t blank = text.find(' ');
    const std::string_view word = text.substr(0, blank);
    if (line != 0 && line + 1 + word.size() > width) {
      lines += '\n';
      line = 0;
    } else if (line != 0) {
      lines += ' ';
      ++line;
    }
    lines += word;
    line += word.size();
    text.remove_prefix(blank == std::string_view::npos ? text.size() : blank + 1);
  }
  return lines + "\n";
}

std::string Figure(const std::optional<double>& value) {
  return value ? FormatFigure(*value, RATIO_DECIMALS) : std::string(NONE);
}

// The headings of the text table, shorter than the kinds' words so that the
// table fits a terminal; the legend under it gives them in full.
constexpr std::string_view FAULT_HEADINGS[] = {"obstacle", "off board", "time",
                                               "protocol", "ended",     "no start"};
static_assert(std::size(FAULT_HEADINGS) == FAULT_KINDS);

}  // namespace

std::string FormatFigure(double value, int decimals) {
  char text[64];
  const std::to_chars_result written = std::to_chars(
      std::begin(text), std::end(text), std::fabs(value), std::chars_format::scientific, 14);
  if (written.ec != std::errc()) return std::string(NONE);
  const std::string_view scientific(text, static_cast<std::size_t>(written.ptr - text));
  const std::size_t e = scientific.find('e');
  if (e == std::string_view::npos) return std::string(scientific);  // inf, nan
  std::string digits;
  for (const char c : scientific.substr(0, e)) {
    if (c != '.') digits += c;
  }
  // from_chars takes a minus sign but no plus.
  std::string_view power = scientific.substr(e + 1);
  if (!power.empty() && power.front() == '+') power.remove_prefix(1);
  int exponent = 0;
  std::from_chars(power.data(), power.data() + power.size(), exponent);

  // The value is 0.DIGITS times ten to exponent + 1; keep the digits down to
  // the last place printed and round on the one after.
  const int keep = exponent + 1 + decimals;
  std::string units;
  if (keep >= 0) {
    const auto kept = static_cast<std::size_t>(keep);
    units = digits.substr(0, std::min(kept, digits.size()));
    if (kept > digits.size()) units.append(kept - digits.size(), '0');
    if (kept < digits.size() && digits[kept] >= '5') Increment(units);
  }
  const auto places = static_cast<std::size_t>(decimals);
  if (units.size() < places + 1) units = std::string(places + 1 - units.size(), '0') + units;
  const std::size_t lead = std::min(units.find_first_not_of('0'), units.size() - places - 1);
  const std::string whole = units.substr(lead, units.size() - places - lead);
  const std::string fraction = units.substr(units.size() - places);
  const bool zero = units.find_first_not_of('0') == std::string::npos;
  return (value < 0 && !zero ? "-" : "") + whole + (places != 0 ? "." : "") + fraction;
}

std::size_t FaultColumnOf(core::FaultKind kind) {
  // No default: a new kind stops the build here until the table has it.
  switch (kind) {
    case core::FaultKind::Obstacle:
      return 0;
    case core::FaultKind::OffBoard:
      return 1;
    case core::FaultKind::TimeLimit:
      return 2;
    case core::FaultKind::Protocol:
      return 3;
    // A limit ends the program: counted with the programs that ended, so
    // that the table keeps its columns.
    case core::FaultKind::Ended:
    case core::FaultKind::MemoryLimit:
    case core::FaultKind::ProcessLimit:
    case core::FaultKind::CpuLimit:
    case core::FaultKind::FileSizeLimit:
      return 4;
    case core::FaultKind::NotStartable:
      return 5;
  }
  throw std::invalid_argument("not a fault kind");
}

std::string_view FaultWords(core::FaultKind kind) {
  return FAULT_COLUMNS[FaultColumnOf(kind)].words;
}

void League::Sum::Add(std::uint64_t value) {
  low += value;
  if (low < value) ++high;
}

void League::Pass::Add(std::uint64_t steps, std::uint32_t shortest) {
  steps_by_shortest[shortest].Add(steps);
  ++hundredths[Hundredths(steps, shortest)];
}

PassFigures League::Pass::Figures(std::uint64_t count) const {
  if (count == 0) return {};
  // Summed in the order of the lengths, so the same runs give the same
  // double whatever their order.
  double sum = 0;
  for (std::size_t shortest = 1; shortest < steps_by_shortest.size(); ++shortest) {
    const Sum& steps = steps_by_shortest[shortest];
    const double total =
        std::ldexp(static_cast<double>(steps.high), 64) + static_cast<double>(steps.low);
    sum += total / static_cast<double>(shortest);
  }
  PassFigures figures;
  figures.mean = sum / static_cast<double>(count);
  // The lower middle one: the ((count + 1) / 2)th figure from the smallest.
  std::uint64_t before = (count - 1) / 2;
  for (const auto& [figure, times] : hundredths) {
    if (before < times) {
      figures.median = static_cast<double>(figure) / 100;
      break;
    }
    before -= times;
  }
  return figures;
}

League::League(std::vector<LeagueRobot> robots, std::uint64_t max_ticks)
    : robots_(std::move(robots)), max_ticks_(max_ticks), tallies_(robots_.size()) {
  for (std::size_t i = 0; i < tallies_.size(); ++i) tallies_[i].row.robot = i;
}

void League::Add(const LeagueRun& run) {
  if (run.robot >= tallies_.size()) throw std::out_of_range("the league has no such robot");
  if (run.shortest && (*run.shortest == 0 || *run.shortest > MAX_SHORTEST)) {
    throw std::invalid_argument("no board has a shortest way of " + std::to_string(*run.shortest));
  }
  Tally& tally = tallies_[run.robot];
  LeagueRow& row = tally.row;
  ++row.mazes;
  if (run.completed) ++row.completed;
  if (run.fault) ++row.faults[FaultColumnOf(*run.fault)];
  if (!run.completed && !run.fault) ++row.tick_limit;
  if (!run.shortest) return;
  ++row.with_way;
  tally.pass1.Add(run.pass1_steps.value_or(max_ticks_), *run.shortest);
  tally.pass2.Add(run.completed ? run.pass2_steps.value_or(max_ticks_) : max_ticks_, *run.shortest);
}

std::vector<LeagueRow> League::Rows() const {
  std::vector<LeagueRow> rows;
  for (const Tally& tally : tallies_) {
    LeagueRow row = tally.row;
    row.pass1 = tally.pass1.Figures(row.with_way);
    row.pass2 = tally.pass2.Figures(row.with_way);
    rows.push_back(row);
  }
  // The key of the rank: robots without figures after every other.
  const auto key = [](const LeagueRow& row) {
    constexpr double LAST = std::numeric_limits<double>::infinity();
    return std::pair(row.pass2.mean.value_or(LAST), row.pass1.mean.value_or(LAST));
  };
  std::stable_sort(rows.begin(), rows.end(),
                   [&](const LeagueRow& a, const LeagueRow& b) { return key(a) < key(b); });
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i].rank = i != 0 && key(rows[i]) == key(rows[i - 1]) ? rows[i - 1].rank : i + 1;
  }
  return rows;
}

std::string LeagueRule(std::uint64_t max_ticks) {
  return "Ranked by the mean of pass 2's steps over the shortest way, then by that of pass 1, "
         "over every maze with a way; a pass that did not reach the goal counts as " +
         std::to_string(max_ticks) +
         " steps, the tick limit. A median is the lower middle figure of an even count.";
}

std::string LeagueText(const League& league) {
  const std::vector<LeagueRow> rows = league.Rows();
  const std::vector<LeagueRobot>& robots = league.Robots();
  const std::uint64_t mazes = std::accumulate(
      rows.begin(), rows.end(), std::uint64_t{0},
      [](std::uint64_t most, const LeagueRow& row) { return std::max(most, row.mazes); });
  std::string text = "League of " + std::to_string(robots.size()) +
                     (robots.size() == 1 ? " robot" : " robots") + " over " +
                     std::to_string(mazes) + (mazes == 1 ? " maze" : " mazes") + "\n";

  std::vector<bool> right{true, false, true, true};
  right.insert(right.end(), FAULT_KINDS, true);
  right.insert(right.end(), {true, true, true, true, true, false});
  TextTable table(right);
  std::vector<std::string> heading{"rank", "robot", "mazes", "completed"};
  heading.insert(heading.end(), std::begin(FAULT_HEADINGS), std::end(FAULT_HEADINGS));
  heading.insert(heading.end(),
                 {"tick limit", "pass 1 mean", "median", "pass 2 mean", "median", "command"});
  table.Add(heading);
  for (const LeagueRow& row : rows) {
    const LeagueRobot& robot = robots[row.robot];
    std::vector<std::string> cells{std::to_string(row.rank), robot.name, std::to_string(row.mazes),
                                   std::to_string(row.completed)};
    for (const std::uint64_t count : row.faults) cells.push_back(std::to_string(count));
    cells.insert(cells.end(),
                 {std::to_string(row.tick_limit), Figure(row.pass1.mean), Figure(row.pass1.median),
                  Figure(row.pass2.mean), Figure(row.pass2.median),
                  robot.command.empty() ? std::string(NONE) : robot.command});
    table.Add(cells);
  }
  text += table.Text();
  constexpr std::size_t WIDTH = 78;
  text += Wrapped(
      "Faults: off board, a move off the board; time, no answer within the time limit; ended, "
      "the program ended or crashed; no start, it could not be started. The means and medians "
      "are of each pass's steps over the shortest way.",
      WIDTH);
  text += Wrapped(LeagueRule(league.MaxTicks()), WIDTH);
  return text;
}

}  // namespace runner

// The run's record: its step log, its outcome's words and the tallies of
// many records.
#include "runner/run_record.h"

#include <cmath>
#include <stdexcept>

#include "core/board.h"

namespace runner {
namespace {

// A step to a neighbouring cell of the last one is a byte: the direction
// as an index of NEIGHBOURS. Any other step (a pass's first, or a jump) is
// ESCAPE and the cell's two coordinates in full.
constexpr core::Cell NEIGHBOURS[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
constexpr int ESCAPE = 0xFF;

void PutCoordinate(std::int32_t value, std::FILE* file) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8)
    std::putc(static_cast<int>((bits >> shift) & 0xFF), file);
}

std::int32_t GetCoordinate(std::FILE* file) {
  std::uint32_t bits = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int byte = std::getc(file);
    if (byte == EOF) throw std::runtime_error("cannot read a long run's steps back");
    bits |= static_cast<std::uint32_t>(byte) << shift;
  }
  return static_cast<std::int32_t>(bits);
}

}  // namespace

void StepLog::Reset(std::size_t kept_steps) {
  kept_steps_ = kept_steps;
  pass1_.clear();
  pass2_.clear();
  file_.reset();
  last_pass_ = -1;
}

void StepLog::Add(std::int32_t pass, core::Cell cell) {
  if (file_) {
    Spill(pass, cell);
    return;
  }
  if (pass1_.size() + pass2_.size() < kept_steps_) {
    (pass == 0 ? pass1_ : pass2_).push_back(cell);
    return;
  }
  file_.reset(std::tmpfile(), &std::fclose);
  if (!file_) throw std::runtime_error("cannot make a file for a long run's steps");
  for (const core::Cell c : pass1_) Spill(0, c);
  for (const core::Cell c : pass2_) Spill(1, c);
  Spill(pass, cell);
  std::vector<core::Cell>().swap(pass1_);
  std::vector<core::Cell>().swap(pass2_);
}

void StepLog::Spill(std::int32_t pass, core::Cell cell) {
  std::FILE* file = file_.get();
  // The pass is in the escape's byte after it, so that the log alone says
  // where the second pass begins.
  int code = ESCAPE;
  if (pass == last_pass_) {
    for (int k = 0; k < 4; ++k) {
      if (cell == core::Cell{last_.x + NEIGHBOURS[k].x, last_.y + NEIGHBOURS[k].y}) code = k;
    }
  }
  std::putc(code, file);
  if (code == ESCAPE) {
    std::putc(pass, file);
    PutCoordinate(cell.x, file);
    PutCoordinate(cell.y, file);
  }
  last_pass_ = pass;
  last_ = cell;
}

void StepLog::ForEach(const core::StepSink& on_step) const {
  if (!file_) {
    for (const core::Cell cell : pass1_) on_step(0, cell);
    for (const core::Cell cell : pass2_) on_step(1, cell);
    return;
  }
  std::FILE* file = file_.get();
  if (std::fflush(file) != 0 || std::ferror(file) != 0) {
    throw std::runtime_error("cannot write a long run's steps to a file");
  }
  std::rewind(file);
  std::int32_t pass = 0;
  core::Cell cell{};
  for (int code; (code = std::getc(file)) != EOF;) {
    if (code == ESCAPE) {
      const int byte = std::getc(file);
      if (byte == EOF) throw std::runtime_error("cannot read a long run's steps back");
      pass = byte;
      cell.x = GetCoordinate(file);
      cell.y = GetCoordinate(file);
    } else if (code < 4) {
      cell = {cell.x + NEIGHBOURS[code].x, cell.y + NEIGHBOURS[code].y};
    } else {
      throw std::runtime_error("cannot read a long run's steps back");
    }
    on_step(pass, cell);
  }
  if (std::ferror(file) != 0) throw std::runtime_error("cannot read a long run's steps back");
  // The file is appended to no more, but a later Add would go on at its end.
  std::fseek(file, 0, SEEK_END);
}

std::size_t StepLog::Bytes() const {
  return (pass1_.capacity() + pass2_.capacity()) * sizeof(core::Cell);
}

std::string OutcomeText(const RunRecord& record) {
  switch (record.outcome) {
    case Outcome::Unreadable:
      return "cannot read " + (record.open_error.empty() ? record.file : record.open_error);
    case Outcome::RobotFault:
      return "robot error: " + (record.fault ? record.fault->message : std::string());
    case Outcome::TickLimit:
      return "not completed: stopped after " + std::to_string(record.ticks) +
             (record.ticks == 1 ? " tick" : " ticks");
    case Outcome::Completed:
      break;
  }
  return "completed";
}

std::string StepsOverShortest(std::optional<std::uint64_t> steps,
                              std::optional<std::uint64_t> shortest) {
  if (!steps || !shortest || *shortest == 0) return {};
  // Rounded hundredths in whole numbers, so that no locale or floating
  // point rounding can change the text; the whole part apart, so that no
  // count of ticks overflows. A shortest way has at most 256 steps.
  std::uint64_t whole = *steps / *shortest;
  std::uint64_t cents = (*steps % *shortest * 200 + *shortest) / (*shortest * 2);
  if (cents == 100) {
    ++whole;
    cents = 0;
  }
  return std::to_string(whole) + (cents < 10 ? ".0" : ".") + std::to_string(cents);
}

std::string FixedDecimals(double value, int decimals) {
  const double scale = decimals == 1 ? 10.0 : 100.0;
  const double scaled = std::floor(value * scale + 0.5);
  if (!(scaled >= 0.0) || scaled >= 9.0e18) return {};
  const auto units = static_cast<std::uint64_t>(scaled);
  const auto whole_scale = static_cast<std::uint64_t>(scale);
  std::string fraction = std::to_string(units % whole_scale);
  fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
  return std::to_string(units / whole_scale) + "." + fraction;
}

std::string Tally::Figures::MeanText(int decimals) const {
  return count == 0 ? std::string() : FixedDecimals(Mean(), decimals);
}

std::string Tally::Figures::WorstText(bool ratio) const {
  if (!worst) return {};
  return ratio ? StepsOverShortest(worst->steps, worst->shortest) : std::to_string(worst->steps);
}

void Tally::Figures::Add(std::uint64_t steps, std::uint64_t over, const std::string& file) {
  ++count;
  sum += static_cast<double>(steps) / static_cast<double>(over);
  // Ratios compared by cross products, which long double holds closely
  // enough for any count of ticks.
  if (!worst || static_cast<long double>(steps) * static_cast<long double>(worst->shortest) >
                    static_cast<long double>(worst->steps) * static_cast<long double>(over)) {
    worst = Worst{steps, over, file};
  }
}

void Tally::Add(const RunRecord& record) {
  ++mazes;
  switch (record.outcome) {
    case Outcome::Unreadable:
      ++unreadable;
      return;
    case Outcome::Completed:
      ++completed;
      break;
    case Outcome::TickLimit:
      ++tick_limit;
      break;
    case Outcome::RobotFault:
      ++robot_faults;
      break;
  }
  programs = programs || record.program;
  if (record.fault) {
    const auto kind = static_cast<std::size_t>(record.fault->kind);
    if (faults_by_kind.size() <= kind) faults_by_kind.resize(kind + 1);
    ++faults_by_kind[kind];
  }
  if (record.pass1_ticks) pass1.Add(*record.pass1_ticks, 1, record.file);
  if (record.pass2_ticks) {
    pass2.Add(*record.pass2_ticks, 1, record.file);
    if (record.shortest && *record.shortest != 0) {
      over_shortest.Add(*record.pass2_ticks, *record.shortest, record.file);
    }
  }
}

}  // namespace runner

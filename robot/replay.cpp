// The replay: records applied one after another, with states kept on the way.
#include "robot/replay.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <utility>

#include "core/flood.h"

namespace robot {
namespace {

core::Direction HeadingOf(core::Direction move, core::Direction keep) {
  return move == core::Direction::Stay ? keep : move;
}

void PutOnStart(core::Model& model) {
  model.Heading = core::Direction::Up;
  model.RobotCell = core::START_CELL;
  model.RobotTrail.Clear();
}

bool IsSense(const Record& record) {
  const auto* sent = std::get_if<SentLine>(&record.body);
  return sent != nullptr && sent->text.starts_with("sense ");
}

// Records that tell the robot nothing, and so belong to the step before them.
bool IsAside(const Record& record) {
  return std::holds_alternative<ErrorLine>(record.body) ||
         std::holds_alternative<MazeLoad>(record.body);
}

struct SenseFacts {
  core::Cell cell;
  std::array<bool, 4> obstacle{};  // up, right, down, left
};

std::optional<std::int32_t> Coordinate(std::string_view word) {
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (word.empty() || error != std::errc{} || end != word.data() + word.size()) return std::nullopt;
  return value;
}

std::optional<SenseFacts> ParseSense(std::string_view line) {
  std::array<std::string_view, 7> words;
  std::size_t count = 0;
  for (std::size_t from = 0; from <= line.size();) {
    std::size_t space = line.find(' ', from);
    if (space == std::string_view::npos) space = line.size();
    if (count == words.size()) return std::nullopt;
    words[count++] = line.substr(from, space - from);
    from = space + 1;
  }
  if (count != words.size() || words[0] != "sense") return std::nullopt;
  const std::optional<std::int32_t> x = Coordinate(words[1]);
  const std::optional<std::int32_t> y = Coordinate(words[2]);
  if (!x || !y) return std::nullopt;
  SenseFacts facts{{*x, *y}, {}};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string_view sight = words[3 + i];
    if (sight != "0" && sight != "1" && sight != "-") return std::nullopt;
    facts.obstacle[i] = sight == "1";
  }
  return facts;
}

}  // namespace

Replay::Replay(Transcript transcript, std::uint64_t checkpoint_every)
    : transcript_(std::move(transcript)),
      checkpoint_every_(checkpoint_every == 0 ? 1 : checkpoint_every) {
  Engine engine;
  core::Model& model = engine.state.model;
  model.MazeGrid = transcript_.head.maze;
  model.WeightGrid.fill(core::CELL_OPEN);
  if (transcript_.head.built_in) model.WeightGrid[core::CellIndex(core::GOAL_CELL)] = 0;
  PutOnStart(model);
  model.Phase = core::RunPhase::Exploring;

  const std::vector<Record>& records = transcript_.records;
  while (engine.next < records.size() && !IsSense(records[engine.next])) Apply(engine);
  boundaries_.push_back(engine.next);
  Keep(engine, 0);
  while (engine.next < records.size()) {
    if (!Apply(engine)) continue;
    while (engine.next < records.size() && IsAside(records[engine.next])) Apply(engine);
    boundaries_.push_back(engine.next);
    if (engine.moves - checkpoint_steps_.back() >= checkpoint_every_ ||
        engine.next - checkpoints_.back().next >= RECORDS_PER_CHECKPOINT) {
      Keep(engine, engine.moves);
    }
  }
  // The last step holds what came after its move too: how the run ended.
  boundaries_.back() = records.size();
  for (const Record& record : records) {
    if (const auto* omitted = std::get_if<Omitted>(&record.body)) trimmed_from_ = omitted->from;
  }
  current_ = checkpoints_.front();
}

void Replay::Keep(const Engine& engine, std::uint64_t step) {
  checkpoints_.push_back(engine);
  checkpoint_steps_.push_back(step);
}

const ReplayState& Replay::At(std::uint64_t step) {
  if (step > Steps()) step = Steps();
  // The last state kept at or before the step.
  const auto kept = std::upper_bound(checkpoint_steps_.begin(), checkpoint_steps_.end(), step) - 1;
  // Going on from where the last call stood is quicker when it lies between.
  if (current_step_ > step || current_step_ < *kept) {
    current_ = checkpoints_[static_cast<std::size_t>(kept - checkpoint_steps_.begin())];
  }
  current_step_ = step;
  const std::size_t until = boundaries_[static_cast<std::size_t>(step)];
  while (current_.next < until) Apply(current_);
  return current_.state;
}

void Replay::Fail(const Engine& engine, const std::string& what) const {
  const std::size_t index = engine.next - 1;
  throw TranscriptError(
      index < transcript_.record_lines.size() ? transcript_.record_lines[index] : 0, what);
}

bool Replay::Apply(Engine& engine) const {
  const Record& record = transcript_.records[engine.next++];
  core::Model& model = engine.state.model;
  if (const auto* sent = std::get_if<SentLine>(&record.body)) {
    if (sent->text.starts_with("sense ")) {
      ApplySense(engine, sent->text);
    } else if (sent->text == "pass 1") {
      model.WeightGrid.fill(core::CELL_OPEN);
      if (transcript_.head.built_in) model.WeightGrid[core::CellIndex(core::GOAL_CELL)] = 0;
      model.RobotMarks = {};
      engine.told.reset();
      engine.flood_next = true;
      PutOnStart(model);
      model.RunPass = 0;
      model.Phase = core::RunPhase::Exploring;
    } else if (sent->text == "pass 2") {
      engine.flood_next = true;
      PutOnStart(model);
      model.RunPass = 1;
      model.Phase = core::RunPhase::Replaying;
      engine.state.box = GoalBox::None;
    }
    return false;
  }
  if (const auto* got = std::get_if<ReceivedLine>(&record.body)) {
    const std::uint64_t before = engine.moves;
    ApplyReceived(engine, got->text);
    return engine.moves != before;
  }
  if (const auto* load = std::get_if<MazeLoad>(&record.body)) {
    model.MazeGrid = load->maze;
  } else if (const auto* ending = std::get_if<RunEnding>(&record.body)) {
    engine.state.ending = *ending;
    engine.sense_open = false;
    model.Phase = core::RunPhase::Idle;
  }
  return false;
}

void Replay::ApplySense(Engine& engine, std::string_view line) const {
  const std::optional<SenseFacts> facts = ParseSense(line);
  if (!facts) Fail(engine, "a sense that Kestrune never writes");
  core::Model& model = engine.state.model;
  if (facts->cell != model.RobotCell) {
    Fail(engine, "the sense puts the robot at column " + std::to_string(facts->cell.x) + ", row " +
                     std::to_string(facts->cell.y) + ", where its moves took it to column " +
                     std::to_string(model.RobotCell.x) + ", row " +
                     std::to_string(model.RobotCell.y));
  }
  engine.sense_open = true;
  std::array<core::Cell, 4> learnt{};
  std::size_t count = 0;
  for (std::size_t i = 0; i < facts->obstacle.size(); ++i) {
    const core::Cell cell = core::Step(facts->cell, PROTOCOL_ORDER[i]);
    if (!facts->obstacle[i] || !core::IsOnBoard(cell)) continue;
    const std::size_t at = core::CellIndex(cell);
    if (model.WeightGrid[at] != core::CELL_OBSTACLE) learnt[count++] = cell;
    model.WeightGrid[at] = core::CELL_OBSTACLE;
    engine.told.set(at);
  }
  if (!transcript_.head.built_in) return;
  // As the built-in robot floods: the whole map on a pass's first step,
  // then only around what a step learnt.
  if (std::exchange(engine.flood_next, false)) {
    core::ClearDistances(model.WeightGrid);
    core::RelaxWeights(model.WeightGrid);
  } else if (count != 0) {
    core::RelaxAroundNewObstacles(model.WeightGrid,
                                  std::span<const core::Cell>(learnt.data(), count));
  }
}

void Replay::ApplyReceived(Engine& engine, std::string_view line) const {
  if (!engine.sense_open) return;  // a line out of turn: its fault follows
  const std::optional<Answer> answer = ParseAnswer(line);
  if (!answer) return;
  core::Model& model = engine.state.model;
  if (const auto* value = std::get_if<MapValue>(&*answer)) {
    const std::size_t at = core::CellIndex(value->cell);
    if (!transcript_.head.built_in && !engine.told.test(at)) model.WeightGrid[at] = value->value;
    return;
  }
  if (const auto* colour = std::get_if<ColourMark>(&*answer)) {
    model.RobotMarks.Colours[core::CellIndex(colour->cell)] = colour->colour;
    return;
  }
  if (const auto* text = std::get_if<TextMark>(&*answer)) {
    core::SetMarkText(model.RobotMarks, core::CellIndex(text->cell), text->text);
    return;
  }
  const auto* moved = std::get_if<Moved>(&*answer);
  if (moved == nullptr) return;
  engine.sense_open = false;
  const core::Cell to = core::Step(model.RobotCell, moved->move);
  if (!transcript_.head.built_in &&
      (!core::IsOnBoard(to) || model.MazeGrid[core::CellIndex(to)] == core::CELL_OBSTACLE)) {
    return;  // refused: the fault's record follows
  }
  model.Heading = HeadingOf(moved->move, model.Heading);
  model.RobotCell = to;
  model.RobotTrail.Push(to);
  ++engine.moves;
  if (to != core::GOAL_CELL) return;
  if (model.RunPass == 0) {
    model.Phase = core::RunPhase::AtFirstGoal;
    engine.state.box = GoalBox::FirstGoal;
  } else {
    model.Phase = core::RunPhase::Idle;
    engine.state.box = GoalBox::RunDone;
  }
}

}  // namespace robot

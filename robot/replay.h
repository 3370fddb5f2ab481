// A recorded run played back: the state of the board at any step of a
// transcript, the robot's map as the live run had it, without the robot.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/model.h"
#include "robot/transcript.h"

namespace robot {

// Which of the run's two boxes the window shows at a step.
enum class GoalBox { None, FirstGoal, RunDone };

struct ReplayState {
  // The maze as loaded at that step, the robot's map, its cell, heading,
  // pass and trail, and the phase of the run.
  core::Model model;
  GoalBox box = GoalBox::None;
  std::optional<RunEnding> ending;  // once the run has ended
};

// Step k is the run after its k-th move: every record up to that move, and
// the records after it that the robot was not told (standard error, maze
// loads); step 0 is every record before the first sense. The last step,
// Steps(), holds every record, so it shows how the run ended. The robot's map
// follows the live run's rules: a program's map is what its `map` lines set,
// each obstacle it was told of an obstacle whatever it mapped there, and a
// program's move onto an obstacle or off the board is refused (its fault
// follows); the built-in robot floods its map from what each sense told it,
// and goes wherever it moves.
class Replay {
 public:
  static constexpr std::size_t RECORDS_PER_CHECKPOINT = 4096;

  // A state is kept every `checkpoint_every` steps, and after any step that
  // ends RECORDS_PER_CHECKPOINT records after the last one kept, so that any
  // step costs at most that many steps or records of replay (and the records
  // of its own step). Throws TranscriptError when the
  // records contradict each other (a sense that puts the robot where its
  // moves did not take it, a line Kestrune never writes).
  explicit Replay(Transcript transcript, std::uint64_t checkpoint_every = 64);

  std::uint64_t Steps() const { return boundaries_.size() - 1; }
  // The state at `step`, Steps() when it is beyond; the reference holds until
  // the next call.
  const ReplayState& At(std::uint64_t step);
  // The first step at which the size bound left out a map or error line, when it did.
  std::optional<std::uint64_t> TrimmedFrom() const { return trimmed_from_; }
  const Transcript& Recorded() const { return transcript_; }

 private:
  struct Engine {
    ReplayState state;
    std::size_t next = 0;     // the next record to apply
    std::bitset<256> told;    // the obstacles told to a program, by cell index
    bool sense_open = false;  // a sense waits for its move
    bool flood_next = true;   // the built-in robot floods its whole map next
    std::uint64_t moves = 0;
  };
  void Keep(const Engine& engine, std::uint64_t step);
  // Applies the next record; returns whether it was a move.
  bool Apply(Engine& engine) const;
  void ApplySense(Engine& engine, std::string_view line) const;
  void ApplyReceived(Engine& engine, std::string_view line) const;
  [[noreturn]] void Fail(const Engine& engine, const std::string& what) const;

  Transcript transcript_;
  std::uint64_t checkpoint_every_;
  // boundaries_[k]: the number of records step k holds.
  std::vector<std::size_t> boundaries_;
  std::vector<Engine> checkpoints_;
  std::vector<std::uint64_t> checkpoint_steps_;  // rising, from 0
  Engine current_;
  std::uint64_t current_step_ = 0;
  std::optional<std::uint64_t> trimmed_from_;
};

}  // namespace robot

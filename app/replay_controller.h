// A recorded run opened in the window: the replay of a transcript, the step
// shown, and the words the Replay window says of that step.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "robot/replay.h"
#include "robot/transcript.h"

namespace app {

class ReplayController {
 public:
  // How often the replay keeps a state: a step anywhere then costs at most
  // this many steps of replay.
  static constexpr std::uint64_t CHECKPOINT_EVERY = 64;

  // Throws robot::TranscriptError when the records contradict each other.
  explicit ReplayController(robot::Transcript transcript);
  ReplayController(const ReplayController&) = delete;
  ReplayController& operator=(const ReplayController&) = delete;

  std::uint64_t Steps() const { return m_Replay.Steps(); }
  std::uint64_t Step() const { return m_Step; }
  // Moves to `step` (the last one when beyond) and returns its state, which
  // holds until the next move.
  const robot::ReplayState& MoveTo(std::uint64_t step);
  const robot::ReplayState& State() const { return *m_State; }
  const robot::TranscriptHead& Head() const { return m_Replay.Recorded().head; }

  // What the window would show at the step: the step, the goal box open
  // there and how the run ended, in sentences.
  std::string Status() const;

 private:
  robot::Replay m_Replay;
  std::uint64_t m_Step = 0;
  const robot::ReplayState* m_State = nullptr;
};

// The transcript file at `path` read and made ready to replay at step 0.
// Throws std::runtime_error with the text of the box that says why not: the
// file that cannot be read, or the reader's "line N: ..." message.
std::unique_ptr<ReplayController> OpenReplay(const std::string& path);

}  // namespace app

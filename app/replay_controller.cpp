// The replay's position and its words, apart from the window that shows them.
#include "app/replay_controller.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <utility>

#include "app/goal_boxes.h"

namespace app {

ReplayController::ReplayController(robot::Transcript transcript)
    : m_Replay(std::move(transcript), CHECKPOINT_EVERY), m_State(&m_Replay.At(0)) {}

const robot::ReplayState& ReplayController::MoveTo(std::uint64_t step) {
  m_Step = std::min(step, Steps());
  m_State = &m_Replay.At(m_Step);
  return *m_State;
}

std::string ReplayController::Status() const {
  std::string text = "Step " + std::to_string(m_Step) + " of " + std::to_string(Steps()) + ".";
  switch (m_State->box) {
    case robot::GoalBox::None:
      break;
    case robot::GoalBox::FirstGoal:
      text += std::string("\nThe box \"") + FIRST_PASS_MESSAGE + "\" shows.";
      break;
    case robot::GoalBox::RunDone:
      text += std::string("\nThe box \"") + SECOND_PASS_MESSAGE + "\" shows.";
      break;
  }
  if (m_State->ending) {
    switch (m_State->ending->how) {
      case robot::RunEnding::How::Completed:
        break;
      case robot::RunEnding::How::Stopped:
        text += "\nThe run was stopped.";
        break;
      case robot::RunEnding::How::TickLimit:
        text += "\nThe run's ticks ran out.";
        break;
      case robot::RunEnding::How::Fault:
        text += "\nThe robot failed: " + m_State->ending->fault.message;
        break;
    }
  }
  if (const auto trimmed = m_Replay.TrimmedFrom(); trimmed && m_Step >= *trimmed) {
    text += "\nFrom step " + std::to_string(*trimmed) +
            " on the transcript left out lines of the robot's map: it may show less.";
  }
  return text;
}

std::unique_ptr<ReplayController> OpenReplay(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error("Cannot replay " + path + ": " + std::strerror(errno) + ".");
  }
  try {
    return std::make_unique<ReplayController>(robot::ReadTranscript(in));
  } catch (const robot::TranscriptError& e) {
    throw std::runtime_error("Cannot replay " + path + ":\n" + e.what());
  }
}

}  // namespace app

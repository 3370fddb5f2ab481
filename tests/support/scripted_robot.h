// A robot whose answers the test gives, for the tests of the run and of its
// drive: it records what it was told.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/fault.h"
#include "core/model.h"
#include "core/robot.h"

namespace test_support {

class ScriptedRobot final : public core::Robot {
 public:
  void BeginPass(const core::Model&, core::Grid&, std::int32_t pass) override {
    log.push_back("pass " + std::to_string(pass));
  }
  core::Reply Ask(const core::Model& model, core::Grid&) override {
    log.push_back("ask " + std::to_string(model.RobotCell.x) + "," +
                  std::to_string(model.RobotCell.y));
    if (!replies.empty()) {
      core::Reply reply = std::move(replies.front());
      replies.erase(replies.begin());
      return reply;
    }
    return core::Reply::Later();
  }
  std::optional<std::string> BlockedMove(core::FaultKind kind, core::Cell to) override {
    log.push_back(std::string(kind == core::FaultKind::Obstacle ? "obstacle " : "off board ") +
                  std::to_string(to.x) + "," + std::to_string(to.y));
    if (strays) return std::nullopt;
    return "blocked";
  }
  void EndRun() override { log.push_back("end"); }

  bool strays = false;               // its rule may take it onto an obstacle or off the board
  std::vector<core::Reply> replies;  // answered in turn; Later once they run out
  std::vector<std::string> log;
};

}  // namespace test_support

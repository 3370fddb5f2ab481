// The built-in robot's step: sense, flood, choose.
#include "core/built_in_robot.h"

#include <utility>

#include "core/flood.h"
#include "core/step.h"

namespace core {

Reply BuiltInRobot::Ask(const Model& model, Grid& map) {
  if (std::exchange(flood_next_, false)) {
    SenseNeighbours(model.MazeGrid, model.RobotCell, map);
    ClearDistances(map);
    RelaxWeights(map);
  } else if (const SensedObstacles learnt = SenseNewObstacles(model.MazeGrid, model.RobotCell, map);
             learnt.count != 0) {
    // Only the distances that went through what was learnt can change.
    RelaxAroundNewObstacles(map, learnt.Cells());
  }
  Direction heading = model.Heading;
  SelectStep(map, heading, model.RobotCell);
  return Reply::Now(heading);
}

}  // namespace core

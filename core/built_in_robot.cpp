// The built-in robot's step: sense, flood, choose.
#include "core/built_in_robot.h"

#include <utility>

#include "core/flood.h"
#include "core/step.h"

namespace core {

Reply BuiltInRobot::Ask(Model& model) {
  if (std::exchange(flood_next_, false)) {
    SenseNeighbours(model);
    ClearDistances(model.WeightGrid);
    RelaxWeights(model.WeightGrid);
  } else if (const SensedObstacles learnt = SenseNewObstacles(model); learnt.count != 0) {
    // Only the distances that went through what was learnt can change.
    RelaxAroundNewObstacles(model.WeightGrid, learnt.Cells());
  }
  Direction heading = model.Heading;
  SelectStep(model.WeightGrid, heading, model.RobotCell);
  return Reply::Now(heading);
}

}  // namespace core

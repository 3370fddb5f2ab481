// The texts of the two boxes at the goal, which a run shows and a replay
// names.
#pragma once

namespace app {

inline constexpr const char* GOAL_BOX_CAPTION = "Congrats";
inline constexpr const char* FIRST_PASS_MESSAGE =
    "Maze solved! Next is showing the optimized path!";
inline constexpr const char* SECOND_PASS_MESSAGE = "The optimized path is completed!";

}  // namespace app

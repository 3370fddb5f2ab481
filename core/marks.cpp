// The names of the robot's mark colours.
#include "core/marks.h"

namespace core {

std::optional<MarkColour> MarkColourNamed(std::string_view name) {
  for (std::size_t i = 0; i < MARK_COLOUR_NAMES.size(); ++i) {
    if (MARK_COLOUR_NAMES[i] == name) return static_cast<MarkColour>(i + 1);
  }
  return std::nullopt;
}

}  // namespace core

// The robot templates, as the build embedded them.
#include "runner/robot_templates.h"

#include "robot_templates_data.h"  // made by the build from examples/robots/templates/

namespace runner {

std::vector<std::pair<std::string, std::string_view>> RobotTemplates() {
  return {{"python", {TEMPLATE_PYTHON, sizeof TEMPLATE_PYTHON}},
          {"c", {TEMPLATE_C, sizeof TEMPLATE_C}},
          {"cpp", {TEMPLATE_CPP, sizeof TEMPLATE_CPP}}};
}

}  // namespace runner

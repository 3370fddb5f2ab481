// A maze run by the headless runner as the runner runs an opened file, for
// the tests of what it makes of the run.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/model.h"
#include "runner/sim.h"

namespace test_support {

inline runner::RunRecord Driven(const core::Model& model, std::uint64_t max_ticks,
                                std::size_t kept = runner::KEPT_PATH_STEPS) {
  runner::RunRecord run;
  run.opened = true;
  *run.model = model;
  runner::DriveRun(run, max_ticks, kept);
  return run;
}

}  // namespace test_support

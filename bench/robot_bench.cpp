// A program robot's costs against the bare pipes and process under them: one
// step through the session and the child process against a round trip of one
// line to a child that echoes it, and a start to `ready` and back against a
// bare start and reap of the same program; and the sandbox's costs, a start
// to `ready` and a step, against the same outside it.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sched.h>  // sched_setaffinity
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "bench/bare_child.h"
#include "robot/child_process.h"
#include "robot/ending.h"
#include "robot/protocol.h"
#include "robot/sandbox.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Microseconds(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

// Times `first()` and then `second()`, each `steps` steps of work, in every
// iteration; the benchmark's (manual) time is that of `first`, and the two
// counters and `ratio` come from the medians per step. Returns false, with
// the benchmark skipped, once either fails.
template <typename First, typename Second>
bool TimePair(benchmark::State& state, int steps, const char* failed, const char* first_name,
              First first, const char* second_name, Second second) {
  std::vector<double> first_us;
  std::vector<double> second_us;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const bool first_ok = first();
    const auto t1 = Clock::now();
    const bool second_ok = second();
    const auto t2 = Clock::now();
    if (!first_ok || !second_ok) {
      state.SkipWithError(failed);
      return false;
    }
    first_us.push_back(Microseconds(t1 - t0) / steps);
    second_us.push_back(Microseconds(t2 - t1) / steps);
    state.SetIterationTime(first_us.back() / 1e6);
  }
  state.counters[first_name] = Median(first_us);
  state.counters[second_name] = Median(second_us);
  state.counters["ratio"] = Median(first_us) / Median(second_us);
  return true;
}

// This thread, and so every child it starts, on one processor for the
// benchmark's length: both measurements run on the same placement.
class PinnedToOneCpu {
 public:
  PinnedToOneCpu() {
    if (::sched_getaffinity(0, sizeof before_, &before_) != 0) return;
    for (std::size_t cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (!CPU_ISSET(cpu, &before_)) continue;
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(cpu, &one);
      if (::sched_setaffinity(0, sizeof one, &one) == 0) cpu_ = static_cast<int>(cpu);
      return;
    }
  }
  ~PinnedToOneCpu() {
    if (cpu_ >= 0) ::sched_setaffinity(0, sizeof before_, &before_);
  }
  PinnedToOneCpu(const PinnedToOneCpu&) = delete;
  PinnedToOneCpu& operator=(const PinnedToOneCpu&) = delete;
  std::string Label() const {
    return cpu_ >= 0 ? "pinned with its children to CPU " + std::to_string(cpu_) : "not pinned";
  }

 private:
  cpu_set_t before_{};
  int cpu_ = -1;
};

// Reads until the session gives an event other than a map value.
robot::Event NextEvent(robot::ChildProcess& child, robot::LineSplitter& lines,
                       robot::Session& session) {
  const Clock::time_point deadline = Clock::now() + 10s;
  for (;;) {
    while (std::optional<robot::Line> line = lines.Next()) {
      robot::Event event = session.Take(*line);
      if (!std::holds_alternative<robot::MapValue>(event)) return event;
    }
    if (child.Exit() || Clock::now() >= deadline) return robot::Fault{"the robot stopped"};
    lines.Feed(child.WaitForOutput(deadline));
  }
}

// The iteration time is a program robot's step (its `sense` written, its
// answer read and parsed), the mean of STEPS; the counters are the medians
// of both and their ratio.
void BM_RobotStepAgainstPipeRoundTrip(benchmark::State& state) {
  constexpr int STEPS = 500;
  const PinnedToOneCpu pinned;
  const std::string path = bench::ChildPath();
  robot::ChildProcess child({path, "robot"});
  robot::Session session;
  robot::LineSplitter lines;
  child.Write(session.Hello());
  if (!std::holds_alternative<robot::Ready>(NextEvent(child, lines, session))) {
    state.SkipWithError("the benchmark robot did not answer");
    return;
  }
  child.Write(session.Pass(1));
  bench::BareChild echo({path, "echo"}, true);
  // By direction: up and right free, down and left off the board.
  const core::Surroundings around = {core::Sight::Free, core::Sight::OffBoard, core::Sight::Free,
                                     core::Sight::OffBoard};
  const std::string sense = robot::SenseLine(core::START_CELL, around);

  const auto robot_steps = [&](int steps) {
    for (int i = 0; i < steps; ++i) {
      child.Write(session.Sense(core::START_CELL, around));
      if (!std::holds_alternative<robot::Moved>(NextEvent(child, lines, session))) return false;
    }
    return true;
  };
  const auto round_trips = [&](int steps) {
    for (int i = 0; i < steps; ++i) {
      if (!echo.RoundTrip(sense)) return false;
    }
    return true;
  };
  if (!echo.Started() || !robot_steps(STEPS) || !round_trips(STEPS)) {
    state.SkipWithError("a benchmark child failed");
    return;
  }

  if (!TimePair(
          state, STEPS, "a benchmark child failed", "robot_step_us",
          [&] { return robot_steps(STEPS); }, "round_trip_us",
          [&] { return round_trips(STEPS); })) {
    return;
  }
  state.SetLabel(pinned.Label());
}
BENCHMARK(BM_RobotStepAgainstPipeRoundTrip)
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMicrosecond);

// The iteration time is a program robot's start: started, greeted, `ready`
// read, `end` written, then waited for and reaped with its group; against the
// same program started bare on /dev/null, which ends at once, and reaped.
// Alternately one first; the counters are medians.
void BM_RobotStartAgainstBareStart(benchmark::State& state) {
  const PinnedToOneCpu pinned;
  const std::string path = bench::ChildPath();
  const auto start_robot = [&] {
    robot::ChildProcess child({path, "robot"});
    robot::Session session;
    robot::LineSplitter lines;
    child.Write(session.Hello());
    const bool ready = std::holds_alternative<robot::Ready>(NextEvent(child, lines, session));
    child.Write(session.End());
    child.CloseInput();
    child.WaitForExit(Clock::now() + 10s);
    robot::EndProgram(child, true);
    return ready;
  };
  const auto start_bare = [&] {
    bench::BareChild bare({path, "robot"}, false);
    bare.Reap();
    return true;
  };
  if (!start_robot() || !start_bare()) {
    state.SkipWithError("the benchmark robot did not start");
    return;
  }
  std::vector<double> robot_us;
  std::vector<double> bare_us;
  bool bare_first = false;
  for (auto _ : state) {
    double us[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
      const bool bare = (i == 0) == bare_first;
      const auto t0 = Clock::now();
      const bool ok = bare ? start_bare() : start_robot();
      us[bare ? 1 : 0] = Microseconds(Clock::now() - t0);
      if (!ok) {
        state.SkipWithError("the benchmark robot did not start");
        return;
      }
    }
    bare_first = !bare_first;
    robot_us.push_back(us[0]);
    bare_us.push_back(us[1]);
    state.SetIterationTime(us[0] / 1e6);
  }
  state.counters["robot_start_us"] = Median(robot_us);
  state.counters["bare_start_us"] = Median(bare_us);
  state.counters["ratio"] = Median(robot_us) / Median(bare_us);
  state.SetLabel(pinned.Label());
}
BENCHMARK(BM_RobotStartAgainstBareStart)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

// The programs of the sandbox's benchmarks, by the benchmark's argument: the
// benchmark's own C robot, and the system's Python (not one a PATH of
// shims finds) running the flood-fill example.
std::vector<std::string> SandboxProgram(std::int64_t which) {
  if (which == 0) return {bench::ChildPath(), "robot"};
  return {"/usr/bin/python3", KESTRUNE_EXAMPLE_ROBOTS "/flood_fill.py"};
}

const char* SandboxProgramName(std::int64_t which) { return which == 0 ? "C robot" : "python3"; }

// A robot of `argv` started, in the sandbox or not, and its end report.
struct Started {
  std::unique_ptr<robot::SandboxEndReport> report;
  std::unique_ptr<robot::ChildProcess> child;
};

Started Start(const std::vector<std::string>& argv, bool sandboxed) {
  Started started;
  if (!sandboxed) {
    started.child = std::make_unique<robot::ChildProcess>(argv);
    return started;
  }
  started.report = std::make_unique<robot::SandboxEndReport>();
  started.child = std::make_unique<robot::ChildProcess>(
      robot::SandboxCommand(argv, robot::RobotFolder(argv), *started.report));
  return started;
}

// Started, greeted, `ready` read, `end` written and its end waited for.
bool StartToReady(const std::vector<std::string>& argv, bool sandboxed) {
  Started started = Start(argv, sandboxed);
  robot::ChildProcess& child = *started.child;
  robot::Session session;
  robot::LineSplitter lines;
  child.Write(session.Hello());
  const bool ready = std::holds_alternative<robot::Ready>(NextEvent(child, lines, session));
  child.Write(session.End());
  child.CloseInput();
  child.WaitForExit(Clock::now() + 10s);
  robot::EndProgram(child, true);
  return ready;
}

// Why the sandbox cannot be benchmarked here, or empty.
std::string NoSandbox() {
  try {
    robot::FindBubblewrap();
    return "";
  } catch (const robot::SandboxError& error) {
    return error.what();
  }
}

// The iteration time is a sandboxed start to `ready` and its end; beside it
// the same program's start outside, alternately one first; the counters
// are medians and their ratio. With the second argument, as many robots at
// once, each pair on a thread of its own: a job per processor.
void BM_SandboxedStartAgainstStart(benchmark::State& state) {
  if (const std::string missing = NoSandbox(); !missing.empty()) {
    state.SkipWithError(missing.c_str());
    return;
  }
  const std::vector<std::string> argv = SandboxProgram(state.range(0));
  const auto jobs = static_cast<unsigned>(state.range(1));
  // Each job's starts, timed in its own thread.
  const auto in_jobs = [&](bool sandboxed) {
    std::vector<double> us(jobs, 0.0);
    std::vector<char> ok(jobs, 0);
    std::vector<std::thread> threads;
    for (unsigned j = 0; j < jobs; ++j) {
      threads.emplace_back([&, j] {
        const auto t0 = Clock::now();
        ok[j] = StartToReady(argv, sandboxed) ? 1 : 0;
        us[j] = Microseconds(Clock::now() - t0);
      });
    }
    for (std::thread& thread : threads) thread.join();
    const bool all = std::all_of(ok.begin(), ok.end(), [](char each) { return each != 0; });
    return all ? Median(us) : -1.0;
  };
  if (in_jobs(true) < 0 || in_jobs(false) < 0) {
    state.SkipWithError("the robot did not start");
    return;
  }
  std::vector<double> sandboxed_us;
  std::vector<double> bare_us;
  bool bare_first = false;
  for (auto _ : state) {
    double us[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
      const bool bare = (i == 0) == bare_first;
      us[bare ? 1 : 0] = in_jobs(!bare);
      if (us[bare ? 1 : 0] < 0) {
        state.SkipWithError("the robot did not start");
        return;
      }
    }
    bare_first = !bare_first;
    sandboxed_us.push_back(us[0]);
    bare_us.push_back(us[1]);
    state.SetIterationTime(us[0] / 1e6);
  }
  state.counters["sandboxed_start_us"] = Median(sandboxed_us);
  state.counters["start_us"] = Median(bare_us);
  state.counters["ratio"] = Median(sandboxed_us) / Median(bare_us);
  state.SetLabel(std::string(SandboxProgramName(state.range(0))) + ", " + std::to_string(jobs) +
                 (jobs == 1 ? " job" : " jobs at once"));
}
void SandboxStartArguments(benchmark::internal::Benchmark* bench) {
  const auto processors =
      static_cast<std::int64_t>(std::max(1u, std::thread::hardware_concurrency()));
  for (const std::int64_t program : {0, 1}) {
    bench->Args({program, 1});
    bench->Args({program, processors});
  }
}
BENCHMARK(BM_SandboxedStartAgainstStart)
    ->Apply(SandboxStartArguments)
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

// The iteration time is a step of the benchmark's C robot in the sandbox
// (its `sense` written, its answer read), the mean of STEPS; beside it the
// same robot's step outside. The counters are the medians and their ratio.
void BM_SandboxedStepAgainstStep(benchmark::State& state) {
  constexpr int STEPS = 500;
  if (const std::string missing = NoSandbox(); !missing.empty()) {
    state.SkipWithError(missing.c_str());
    return;
  }
  const PinnedToOneCpu pinned;
  const std::vector<std::string> argv = SandboxProgram(0);
  struct Robot {
    Started started;
    robot::Session session;
    robot::LineSplitter lines;
  };
  Robot inside{Start(argv, true), robot::Session(), {}};
  Robot outside{Start(argv, false), robot::Session(), {}};
  const core::Surroundings around = {core::Sight::Free, core::Sight::OffBoard, core::Sight::Free,
                                     core::Sight::OffBoard};
  for (Robot* each : {&inside, &outside}) {
    robot::ChildProcess& child = *each->started.child;
    child.Write(each->session.Hello());
    if (!std::holds_alternative<robot::Ready>(NextEvent(child, each->lines, each->session))) {
      state.SkipWithError("the benchmark robot did not answer");
      return;
    }
    child.Write(each->session.Pass(1));
  }
  const auto steps = [&](Robot& each) {
    robot::ChildProcess& child = *each.started.child;
    for (int i = 0; i < STEPS; ++i) {
      child.Write(each.session.Sense(core::START_CELL, around));
      if (!std::holds_alternative<robot::Moved>(NextEvent(child, each.lines, each.session))) {
        return false;
      }
    }
    return true;
  };
  if (!steps(inside) || !steps(outside)) {
    state.SkipWithError("a benchmark robot failed");
    return;
  }
  if (!TimePair(
          state, STEPS, "a benchmark robot failed", "sandboxed_step_us",
          [&] { return steps(inside); }, "step_us", [&] { return steps(outside); })) {
    return;
  }
  state.SetLabel(pinned.Label());
  for (Robot* each : {&inside, &outside}) robot::EndProgram(*each->started.child, true);
}
BENCHMARK(BM_SandboxedStepAgainstStep)
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

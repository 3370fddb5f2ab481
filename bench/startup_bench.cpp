// Start-up of the main dialog to its first finished paint, and the peak
// resident memory by then, against a bare Qt dialog of the same client size:
// each start-up in a fresh process of the probe, timed from its spawn.
#include <benchmark/benchmark.h>

#include <spawn.h>     // posix_spawn
#include <sys/wait.h>  // waitpid
#include <unistd.h>    // pipe, read, close

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Push buttons of the bare dialog: as many as the main dialog has beside its
// group box, radio buttons, check box, label and list.
constexpr int kBareButtons = 7;

struct Probe {
  double startup_ms = 0;  // spawn to the first finished paint
  double peak_mb = 0;
  int width = 0;
  int height = 0;
};

std::string ProbePath() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "kestrune-startup-probe")
      .string();
}

// Runs the probe once with `args`; the reason in `error` when it failed.
std::optional<Probe> RunProbe(const std::vector<std::string>& args, std::string& error) {
  const std::string path = ProbePath();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  int out[2];
  if (::pipe(out) != 0) {
    error = "pipe failed";
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);

  pid_t pid = 0;
  const auto spawned = std::chrono::steady_clock::now();
  const int failed = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (failed != 0) {
    ::close(out[0]);
    error = "cannot start " + path;
    return std::nullopt;
  }

  std::string text;
  char buffer[256];
  for (;;) {
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = "the probe failed: " + path + " " + args.front();
    return std::nullopt;
  }

  long long painted_ns = 0;
  long peak_kb = 0;
  Probe probe;
  if (std::sscanf(text.c_str(), "painted_ns=%lld peak_kb=%ld width=%d height=%d", &painted_ns,
                  &peak_kb, &probe.width, &probe.height) != 4 ||
      peak_kb <= 0) {
    error = "the probe printed \"" + text + "\"";
    return std::nullopt;
  }
  const auto painted = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(painted_ns));
  probe.startup_ms = std::chrono::duration<double, std::milli>(painted - spawned).count();
  probe.peak_mb = static_cast<double>(peak_kb) / 1024.0;
  return probe;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The iteration time is the main dialog's start-up; the counters are the
// medians of both and their ratios.
void BM_StartupAgainstBareDialog(benchmark::State& state) {
  std::string error;
  // The first start-ups of each fill the file cache; they are not counted.
  const std::optional<Probe> first = RunProbe({"kestrune"}, error);
  if (!first) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::vector<std::string> bare_args = {"bare", std::to_string(first->width),
                                              std::to_string(first->height),
                                              std::to_string(kBareButtons)};
  if (!RunProbe(bare_args, error)) {
    state.SkipWithError(error.c_str());
    return;
  }

  std::vector<double> ms[2];
  std::vector<double> mb[2];
  bool bare_first = false;
  for (auto _ : state) {
    std::optional<Probe> runs[2];
    // Alternately first, so that neither always follows the other.
    for (int i = 0; i < 2; ++i) {
      const bool bare = (i == 0) == bare_first;
      runs[bare ? 1 : 0] = RunProbe(bare ? bare_args : std::vector<std::string>{"kestrune"}, error);
      if (!runs[bare ? 1 : 0]) break;
    }
    bare_first = !bare_first;
    if (!runs[0] || !runs[1]) {
      state.SkipWithError(error.c_str());
      return;
    }
    for (int i = 0; i < 2; ++i) {
      ms[i].push_back(runs[i]->startup_ms);
      mb[i].push_back(runs[i]->peak_mb);
    }
    state.SetIterationTime(runs[0]->startup_ms / 1000.0);
  }

  const double kestrune_ms = Median(ms[0]);
  const double bare_ms = Median(ms[1]);
  const double kestrune_mb = Median(mb[0]);
  const double bare_mb = Median(mb[1]);
  state.counters["kestrune_ms"] = kestrune_ms;
  state.counters["bare_ms"] = bare_ms;
  state.counters["time_ratio"] = kestrune_ms / bare_ms;
  state.counters["kestrune_peak_MB"] = kestrune_mb;
  state.counters["bare_peak_MB"] = bare_mb;
  state.counters["memory_ratio"] = kestrune_mb / bare_mb;
  state.SetLabel("client " + std::to_string(first->width) + " x " + std::to_string(first->height) +
                 ", bare dialog with " + std::to_string(kBareButtons) + " push buttons");
}
BENCHMARK(BM_StartupAgainstBareDialog)
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

}  // namespace

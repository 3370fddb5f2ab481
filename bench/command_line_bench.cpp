// kestrune-sim as a user runs it: the 10,000 files of the set named on its
// command line and its output read through a pipe, with one job and with a
// job per processor, against as many one-job processes as there are
// processors, each given a slice of the files, the machine's own ceiling.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/runner_common.h"
#include "runner/batch.h"

extern char** environ;

namespace {

// A runner started with its standard output on a pipe that this process
// reads, or into a file of its own, and its standard error thrown away.
struct Child {
  pid_t pid = -1;
  int out = -1;  // the pipe's reading end; -1 once it is drained
  std::string bytes;
};

Child Spawn(const std::vector<std::string>& args, const std::string& into_file) {
  int ends[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  if (!into_file.empty()) {
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, into_file.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
  } else if (::pipe2(ends, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe2 failed");
  } else {
    ::posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  }
  ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  Child child;
  const int failed = ::posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  if (ends[1] >= 0) ::close(ends[1]);
  if (failed != 0) {
    if (ends[0] >= 0) ::close(ends[0]);
    throw std::runtime_error("cannot start " + args[0]);
  }
  child.out = ends[0];
  return child;
}

// Reads every child's output to its end, then reaps them all. False when a
// child did not end with status 0.
bool Drain(std::vector<Child>& children) {
  std::vector<char> buffer(1 << 16);
  for (;;) {
    std::vector<pollfd> open;
    for (const Child& child : children) {
      if (child.out >= 0) open.push_back({child.out, POLLIN, 0});
    }
    if (open.empty()) break;
    if (::poll(open.data(), open.size(), -1) < 0) continue;
    for (const pollfd& ready : open) {
      if (ready.revents == 0) continue;
      Child& child = *std::find_if(children.begin(), children.end(),
                                   [&](const Child& c) { return c.out == ready.fd; });
      const ssize_t n = ::read(child.out, buffer.data(), buffer.size());
      if (n > 0) {
        child.bytes.append(buffer.data(), static_cast<std::size_t>(n));
      } else {
        ::close(child.out);
        child.out = -1;
      }
    }
  }
  bool all_fine = true;
  for (Child& child : children) {
    int status = 0;
    if (::waitpid(child.pid, &status, 0) != child.pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      all_fine = false;
    }
  }
  return all_fine;
}

struct Measured {
  double mazes_per_s = 0;
  std::string output;  // the processes' output, joined in the order of the files
  bool fine = true;
};

// `processes` runners started together, each with `jobs` jobs and its share
// of the files, consecutive and in order, writing into a pipe or, with
// `into`, into a file of its own in that folder; timed from the first start
// to the last process reaped.
Measured Measure(std::size_t processes, unsigned jobs, const std::string& into = {}) {
  const std::vector<std::string>& files = bench::MazeFiles();
  std::vector<std::vector<std::string>> command_lines;
  for (std::size_t p = 0; p < processes; ++p) {
    std::vector<std::string> args{KESTRUNE_SIM, "--jobs", std::to_string(jobs), "--"};
    args.insert(args.end(),
                files.begin() + static_cast<std::ptrdiff_t>(files.size() * p / processes),
                files.begin() + static_cast<std::ptrdiff_t>(files.size() * (p + 1) / processes));
    command_lines.push_back(std::move(args));
  }
  // Room for the lines up front, so that reading them costs no copies.
  const std::size_t capacity = 1200 * files.size() / processes;
  std::vector<Child> children;
  const auto start = std::chrono::steady_clock::now();
  const auto output = [&](std::size_t p) {
    return into.empty() ? std::string() : into + "/out-" + std::to_string(p) + ".jsonl";
  };
  for (std::size_t p = 0; p < processes; ++p) {
    children.push_back(Spawn(command_lines[p], output(p)));
    if (into.empty()) children.back().bytes.reserve(capacity);
  }
  Measured measured;
  measured.fine = Drain(children);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  measured.mazes_per_s = static_cast<double>(files.size()) / took.count();
  for (std::size_t p = 0; p < processes; ++p) {
    if (into.empty()) {
      measured.output += children[p].bytes;
    } else {
      std::ifstream file(output(p), std::ios::binary);
      measured.output.append(std::istreambuf_iterator<char>(file), {});
    }
  }
  return measured;
}

// Rounds of the three measurements, in turn, for medians that move less with
// the neighbours' load than any one measurement does.
constexpr int ROUNDS = 5;

// Each measurement is one run of the set, from the processes' start to their
// end, the output read through pipes (argument 0) or written into files
// (argument 1), each process its own. `of_ceiling` is the batch's rate
// against that of the independent processes: what the command line reaches
// of what the machine gives; the goal is 0.85 at least. The output of every
// run must be byte for byte that of one job.
void BM_RunnerCommandLine(benchmark::State& state) {
  const test_support::TempDir folder;
  const std::string into = state.range(0) == 0 ? std::string() : folder.path().string();
  const unsigned cores = runner::AvailableCores();
  if (!bench::Mazes().error().empty()) {
    state.SkipWithError(bench::Mazes().error().c_str());
    return;
  }
  std::vector<double> ones;
  std::vector<double> alls;
  std::vector<double> ceilings;
  for (auto _ : state) {
    for (int round = 0; round < ROUNDS; ++round) {
      const Measured one = Measure(1, 1, into);
      const Measured all = Measure(1, cores, into);
      const Measured ceiling = Measure(cores, 1, into);
      if (!one.fine || !all.fine || !ceiling.fine) {
        state.SkipWithError("a runner did not end with status 0");
        return;
      }
      if (all.output != one.output || ceiling.output != one.output) {
        state.SkipWithError("the output differs from that of one job");
        return;
      }
      ones.push_back(one.mazes_per_s);
      alls.push_back(all.mazes_per_s);
      ceilings.push_back(ceiling.mazes_per_s);
    }
  }
  const auto same = [](double rate) { return rate; };
  const double one = bench::MedianBy(ones, same);
  const double all = bench::MedianBy(alls, same);
  const double ceiling = bench::MedianBy(ceilings, same);
  state.counters["cores"] = cores;
  state.counters["one_job_mazes_per_s"] = one;
  state.counters["all_jobs_mazes_per_s"] = all;
  state.counters["ceiling_mazes_per_s"] = ceiling;
  state.counters["speed_up"] = all / one;
  state.counters["ceiling_speed_up"] = ceiling / one;
  state.counters["of_ceiling"] = all / ceiling;
}
BENCHMARK(BM_RunnerCommandLine)
    ->ArgName("into_files")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

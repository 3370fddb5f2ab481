// A child of the benchmarks started bare, with posix_spawn and nothing of the
// robot room, for the yardsticks the robot and runner benchmarks measure
// against; and the path of the benchmarks' own child program.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

// kestrune-bench-robot, beside the benchmark.
inline std::string ChildPath() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "kestrune-bench-robot")
      .string();
}

// `args` started with posix_spawn, its standard input and output on blocking
// pipes or, without pipes, on /dev/null.
class BareChild {
 public:
  BareChild(const std::vector<std::string>& args, bool pipes) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    if (pipes && ::pipe2(in, O_CLOEXEC) == 0 && ::pipe2(out, O_CLOEXEC) == 0) {
      posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
      posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    } else {
      posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    ok_ = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    for (const int fd : {in[0], out[1]}) {
      if (fd >= 0) ::close(fd);
    }
    to_ = in[1];
    from_ = out[0];
  }
  ~BareChild() {
    if (to_ >= 0) ::close(to_);
    if (from_ >= 0) ::close(from_);
    Reap();
  }
  BareChild(const BareChild&) = delete;
  BareChild& operator=(const BareChild&) = delete;

  bool Started() const { return ok_; }
  void Reap() {
    if (!ok_) return;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    ok_ = false;
  }
  // Writes `line` and reads until the line feed of its echo.
  bool RoundTrip(const std::string& line) {
    if (::write(to_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return false;
    char buffer[256];
    for (;;) {
      const ssize_t n = ::read(from_, buffer, sizeof buffer);
      if (n <= 0) return false;
      if (buffer[n - 1] == '\n') return true;
    }
  }

 private:
  pid_t pid_ = -1;
  bool ok_ = false;
  int to_ = -1;
  int from_ = -1;
};

}  // namespace bench

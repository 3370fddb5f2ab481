// A program run in a child process, under an address-space limit when asked,
// with its exit status and peak resident set or with what it wrote: for the
// tests that bound the memory a run may take and those that run a program
// whole.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>  // setrlimit, rusage
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace test_support {

struct ChildOptions {
  std::string out = "/dev/null";  // the file standard output goes to
  std::string err;                // the file standard error goes to; empty: this process's
  rlim_t address_space = 0;       // the limit on the child's address space; 0: none
};

struct ChildOutcome {
  int status = -1;  // the exit status, or -1 when a signal ended the child
  long max_resident_kib = 0;
};

// Runs `args[0]` with `args`. A child that cannot set itself up ends with
// status 120 (its output files), 121 (the limit) or 122 (the program).
inline ChildOutcome RunChild(const std::vector<std::string>& args,
                             const ChildOptions& options = {}) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    const int out = ::open(options.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || ::dup2(out, 1) < 0) ::_exit(120);
    if (!options.err.empty()) {
      const int err = ::open(options.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (err < 0 || ::dup2(err, 2) < 0) ::_exit(120);
    }
    if (options.address_space != 0) {
      const rlimit limit{options.address_space, options.address_space};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(121);
    }
    ::execv(argv[0], argv.data());
    ::_exit(122);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child) throw std::runtime_error("wait4 failed");
  ChildOutcome outcome;
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.max_resident_kib = usage.ru_maxrss;
  return outcome;
}

struct CapturedOutcome {
  int status = -1;  // as in ChildOutcome
  std::string out;
  std::string err;
};

// Runs `args` as RunChild does and keeps what it wrote to each stream.
inline CapturedOutcome RunCaptured(const std::vector<std::string>& args) {
  TempDir temp;
  ChildOptions options;
  options.out = temp / "out";
  options.err = temp / "err";
  CapturedOutcome outcome;
  outcome.status = RunChild(args, options).status;
  outcome.out = ReadBytes(temp / "out");
  outcome.err = ReadBytes(temp / "err");
  return outcome;
}

// A DISPLAY that names no X server here: the first of :99, :100 and on with
// neither a socket nor a lock file.
inline std::string DisplayWithoutServer() {
  for (int number = 99; number < 1000; ++number) {
    const std::string n = std::to_string(number);
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + n) &&
        !std::filesystem::exists("/tmp/.X" + n + "-lock"))
      return ":" + n;
  }
  throw std::runtime_error("every display from :99 to :999 has a server");
}

}  // namespace test_support

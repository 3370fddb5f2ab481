// The greeting of the --robot programs, each on a thread of its own.
#include "runner/greet.h"

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A robot that cannot have its pipes (this process out of descriptors) is
// one that cannot be started, told as such, rather than an exception on
// the greeting's thread that ends the whole runner.
TEST(GreetTest, ARobotWithoutDescriptorsCannotBeStarted) {
#ifdef __SANITIZE_ADDRESS__
  // The sanitizers' own checks need descriptors of their own (they read the
  // process's memory map), so with none left they report faults of theirs.
  GTEST_SKIP() << "the sanitizers cannot run with every descriptor taken";
#endif
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit lowered = saved;
  lowered.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  std::vector<int> taken;
  for (int fd; (fd = ::dup(STDIN_FILENO)) >= 0;) taken.push_back(fd);
  const int reason = errno;
  const std::vector<runner::Greeting> greetings =
      runner::GreetAll({{"true"}, {"true"}}, robot::TimeLimits{1s, 1s});
  for (const int fd : taken) ::close(fd);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
  ASSERT_EQ(reason, EMFILE);
  ASSERT_EQ(greetings.size(), 2u);
  for (const runner::Greeting& greeting : greetings) {
    EXPECT_TRUE(greeting.name.empty());
    EXPECT_NE(greeting.start_error.find("open files"), std::string::npos) << greeting.start_error;
  }
}

}  // namespace

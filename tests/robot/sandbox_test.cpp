// Tests of the sandbox: the shape of bubblewrap's command line, the checks
// made outside before it starts, and hostile fixture robots run through it
// for real, each also run outside where that is harmless, to show what the
// sandbox takes away.
#include "robot/sandbox.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>  // htonl
#include <dirent.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>  // getenv
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "robot/child_process.h"
#include "robot/ending.h"
#include "robot/protocol.h"
#include "tests/robot/await_event.h"
#include "tests/support/temp_dir.h"

namespace robot {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test_support::TempDir;

std::string Fixture(const std::string& name) { return KESTRUNE_ROBOT_FIXTURES "/" + name; }

// Whether `words` holds `run` as consecutive words.
bool Holds(const std::vector<std::string>& words, std::initializer_list<std::string> run) {
  return std::search(words.begin(), words.end(), run.begin(), run.end()) != words.end();
}

void MakeExecutable(const std::string& file, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  std::ofstream(file) << text;
  ::chmod(file.c_str(), 0755);
}

SandboxSettings FixedSettings() {
  SandboxSettings settings;
  settings.bubblewrap = "/usr/bin/bwrap";
  settings.folder = "/class/alice";
  settings.system = {{"/usr", ""}, {"/bin", "usr/bin"}, {"/lib64", ""}};
  settings.user_home = "/home/teacher";
  settings.environment = {{"PATH", "/usr/bin:/bin"}, {"HOME", "/home/teacher"}};
  return settings;
}

TEST(SandboxArgvTest, ShowsTheSystemAndTheRobotsFolderReadOnlyAndNothingElse) {
  const std::vector<std::string> argv =
      SandboxArgv({"/usr/bin/python3", "bot.py", "--fast"}, FixedSettings());
  EXPECT_EQ(argv.front(), "/usr/bin/bwrap");
  const std::initializer_list<std::string> expected[] = {
      {"--ro-bind", "/usr", "/usr"},
      {"--symlink", "usr/bin", "/bin"},  // a merged /usr, as on this machine
      {"--ro-bind", "/lib64", "/lib64"},
      {"--ro-bind-try", "/etc/ld.so.cache", "/etc/ld.so.cache"},
      {"--ro-bind-try", "/etc/passwd", "/etc/passwd"},
      {"--proc", "/proc"},
      {"--dev", "/dev"},
      {"--size", "67108864", "--tmpfs", "/tmp"},  // bounded: a tmpfs is memory
      {"--dir", "/tmp/home"},
      {"--ro-bind", "/class/alice", "/class/alice", "--chdir", "/class/alice"},
      {"--clearenv"},
      {"--setenv", "PATH", "/usr/bin:/bin"},
      {"--setenv", "HOME", "/tmp/home"},  // the private home, never the teacher's
      {"--setenv", "TMPDIR", "/tmp"},
      {"--unshare-all"},
      {"--new-session"},
      {"--die-with-parent"},
      {"--cap-drop", "ALL"},
      // The robot's words last, as they were.
      {"--", "/usr/bin/python3", "bot.py", "--fast"},
  };
  for (const auto& run : expected) EXPECT_TRUE(Holds(argv, run)) << *run.begin();
  EXPECT_EQ(argv.back(), "--fast");
  EXPECT_FALSE(Holds(argv, {"--setenv", "HOME", "/home/teacher"}));

  // Everything bound is the system's, a few files of /etc, or the robot's
  // folder; nothing writable, no device of the machine's, no network.
  for (std::size_t i = 0; i + 1 < argv.size() && argv[i] != "--"; ++i) {
    EXPECT_NE(argv[i], "--bind");
    EXPECT_NE(argv[i], "--dev-bind");
    EXPECT_NE(argv[i], "--share-net");
    if (argv[i] == "--ro-bind" || argv[i] == "--ro-bind-try") {
      const std::string& source = argv[i + 1];
      EXPECT_TRUE(source == "/usr" || source == "/lib64" || source == "/class/alice" ||
                  source.starts_with("/etc/"))
          << source;
      EXPECT_NE(source, "/etc");
    }
  }
}

TEST(SandboxArgvTest, RefusesAFolderThatHoldsTheHome) {
  SandboxSettings settings = FixedSettings();
  for (const std::string folder : {"/home/teacher", "/home", "/"}) {
    settings.folder = folder;
    try {
      SandboxArgv({"/usr/bin/python3"}, settings);
      ADD_FAILURE() << folder << " taken";
    } catch (const SandboxError& error) {
      EXPECT_EQ(error.what(), "The sandbox would show the robot all of " + folder +
                                  ", which holds the home folder: give the robot a folder of "
                                  "its own.");
    }
  }
  // A folder of its own in the home, or one beside it, is the robot's.
  for (const std::string folder : {"/home/teacher/class/alice", "/home/teacher2"}) {
    settings.folder = folder;
    EXPECT_TRUE(Holds(SandboxArgv({"/usr/bin/python3"}, settings), {"--chdir", folder}));
  }
}

TEST(SandboxArgvTest, WithAnEndReportStartsTheRobotUnderAFirstProcessOfOurs) {
  SandboxSettings settings = FixedSettings();
  settings.end_report = "/var/tmp/kestrune-robot-1/end";
  const std::vector<std::string> argv = SandboxArgv({"/class/alice/robot", "-x"}, settings);
  EXPECT_TRUE(Holds(argv, {"--ro-bind", "/var/tmp/kestrune-robot-1/end", "/.robot-end"}));
  EXPECT_TRUE(Holds(argv, {"--as-pid-1"}));
  const auto words = std::find(argv.begin(), argv.end(), "--");
  ASSERT_EQ(argv.end() - words, 8);
  EXPECT_EQ(words[1], "/usr/bin/perl");
  EXPECT_EQ(words[2], "-e");
  EXPECT_EQ(std::vector<std::string>(words + 4, argv.end()),
            (std::vector<std::string>{"--", "/.robot-end", "/class/alice/robot", "-x"}));
  EXPECT_FALSE(Holds(SandboxArgv({"/class/alice/robot"}, FixedSettings()), {"--as-pid-1"}));
}

TEST(SandboxArgvTest, BindsAProgramFromOutsideTheSystemWithItsInstallation) {
  TempDir dir;
  SandboxSettings settings = FixedSettings();
  settings.user_home = dir / "home";
  const std::string installed = dir / "home/.pyenv/versions/3.11/bin/python3";
  MakeExecutable(installed, "#!/bin/sh\n");
  std::filesystem::create_directories(dir / "home/.pyenv/versions/3.11/lib");
  const std::string in_home_bin = dir / "home/bin/robot";
  MakeExecutable(in_home_bin, "#!/bin/sh\n");
  const std::string in_local_bin = dir / "home/.local/bin/robot";
  MakeExecutable(in_local_bin, "#!/bin/sh\n");
  std::filesystem::create_directories(dir / "home/.local/lib");
  // A virtual environment's link: the link's installation, and the system
  // file it leads to needs nothing.
  // A script whose interpreter is such an installation's.
  const std::string script = dir / "home/scripts/robot.py";
  MakeExecutable(script, "#!" + installed + " -u\nprint('ready')\n");
  const std::string venv_python = dir / "home/venv/bin/python3";
  std::filesystem::create_directories(dir / "home/venv/lib");
  std::filesystem::create_directories(dir / "home/venv/bin");
  std::filesystem::create_symlink("/usr/bin/env", venv_python);

  const struct {
    const char* comment;
    std::string program;
    std::vector<std::string> bound;  // what is bound for it
  } cases[] = {
      {"a system program needs nothing", "/usr/bin/python3", {}},
      {"nor one through a link of the system's", "/bin/sh", {}},
      {"nor one in the robot's folder", "/class/alice/robot", {}},
      {"an installation: the folder above bin/, with lib/",
       installed,
       {dir / "home/.pyenv/versions/3.11"}},
      {"the home is never bound whole: the file alone", in_home_bin, {in_home_bin}},
      {"nor ~/.local, which holds the user's data", in_local_bin, {in_local_bin}},
      {"a link bound where it is", venv_python, {dir / "home/venv"}},
      {"a script and its interpreter", script, {script, dir / "home/.pyenv/versions/3.11"}},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> argv = SandboxArgv({c.program}, settings);
    const auto is_program_bind = [&](const std::string& word) {
      return word != "/usr" && word != "/lib64" && word != "/class/alice" &&
             !word.starts_with("/etc/");
    };
    std::vector<std::string> binds;
    for (std::size_t i = 0; i + 1 < argv.size() && argv[i] != "--"; ++i) {
      if (argv[i] == "--ro-bind" && is_program_bind(argv[i + 1])) binds.push_back(argv[i + 1]);
    }
    EXPECT_EQ(binds, c.bound) << c.comment;
    for (const std::string& bound : c.bound) {
      EXPECT_TRUE(Holds(argv, {"--ro-bind", bound, bound})) << c.comment;
    }
    EXPECT_EQ(argv.back(), c.program) << c.comment;
  }
}

TEST(FindBubblewrapTest, FindsItOnThePathOrNamesThePackage) {
  TempDir dir;
  MakeExecutable(dir / "good/bwrap", "#!/bin/sh\n");
  std::filesystem::create_directories(dir / "plain");
  std::ofstream(dir / "plain/bwrap") << "not executable";
  const std::string good = dir / "good";
  const std::string plain = dir / "plain";

  EXPECT_EQ(FindBubblewrap(plain + ":" + good), good + "/bwrap");
  for (const std::string& path : {std::string(""), plain, dir / "nowhere",
                                  // a relative entry is never taken
                                  std::filesystem::relative(good).string()}) {
    try {
      FindBubblewrap(path);
      ADD_FAILURE() << "found with PATH=" << path;
    } catch (const SandboxError& error) {
      EXPECT_STREQ(error.what(),
                   "The sandbox needs bwrap, which is not installed: install Debian's package "
                   "bubblewrap.");
    }
  }
}

// The start is checked outside with the message a start outside gives.
TEST(ResolveProgramTest, GivesTheMessageOfAStartOutside) {
  const std::string path = std::string(KESTRUNE_ROBOT_FIXTURES) + ":/usr/bin:/bin";
  EXPECT_EQ(ResolveProgram("steady.sh", path, "/"), Fixture("steady.sh"));
  EXPECT_EQ(ResolveProgram("fixtures/steady.sh", path, KESTRUNE_ROBOT_FIXTURES "/.."),
            KESTRUNE_ROBOT_FIXTURES "/../fixtures/steady.sh");
  EXPECT_EQ(ResolveProgram("sh", "/usr/bin", "/"), "/usr/bin/sh");

  TempDir dir;
  MakeExecutable(dir / "lost_interpreter.sh", "#!/no/such/shell\necho ready\n");
  MakeExecutable(dir / "empty", "");
  for (const std::string& program :
       {std::string("no-such-robot-anywhere"), Fixture("missing.py"), Fixture("no_interpreter"),
        Fixture("not_executable.sh"), std::string(KESTRUNE_ROBOT_FIXTURES),
        dir / "lost_interpreter.sh", dir / "empty"}) {
    std::string outside;
    try {
      ChildProcess child({program});
      ADD_FAILURE() << program << " started outside";
    } catch (const StartError& error) {
      outside = error.what();
    }
    try {
      ResolveProgram(program, path, "/");
      ADD_FAILURE() << program << " taken for the sandbox";
    } catch (const StartError& error) {
      EXPECT_EQ(error.what(), outside);
    }
  }
}

// A robot run through bubblewrap, or outside it with the same words.
class SandboxRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    try {
      bubblewrap_ = FindBubblewrap();
    } catch (const SandboxError& error) {
      skip_ = error.what();
      return;
    }
    // A sandbox that runs `true` shows that this machine lets bubblewrap
    // make its namespaces (user namespaces, for one who is not root).
    ChildProcess probe({bubblewrap_, "--ro-bind", "/usr", "/usr", "--symlink", "usr/bin", "/bin",
                        "--symlink", "usr/lib", "/lib", "--symlink", "usr/lib64", "/lib64",
                        "--unshare-all", "--", "/usr/bin/true"});
    probe.CloseInput();
    const bool ended = probe.WaitForExit(Clock::now() + 10s);
    probe.ReadErrors();
    if (!ended || probe.Exit() != ChildExit{}) {
      skip_ = "bubblewrap cannot make its namespaces here: " + std::string(probe.Errors().Kept());
    }
  }

  void SetUp() override {
    if (!skip_.empty()) GTEST_SKIP() << skip_;
  }

  // `report`: the robot's end told through it; none, bubblewrap's own
  // first process.
  static std::vector<std::string> Sandboxed(std::vector<std::string> argv,
                                            const SandboxEndReport* report = nullptr,
                                            std::uint64_t tmp_bytes = DEFAULT_TMP_BYTES) {
    SandboxSettings settings;
    settings.tmp_bytes = tmp_bytes;
    if (report != nullptr) settings.end_report = report->Path();
    settings.bubblewrap = bubblewrap_;
    settings.folder = KESTRUNE_ROBOT_FIXTURES;
    settings.system = SystemView();
    settings.environment = SandboxEnvironment();
    const char* home = std::getenv("HOME");
    settings.user_home = home != nullptr ? home : "";
    const char* path = std::getenv("PATH");
    argv.front() = ResolveProgram(argv.front(), path != nullptr ? path : "", settings.folder);
    return SandboxArgv(argv, settings);
  }

  static std::string bubblewrap_;
  static std::string skip_;
};

std::string SandboxRunTest::bubblewrap_;
std::string SandboxRunTest::skip_;

// A robot's conversation so far.
struct Talk {
  explicit Talk(const std::vector<std::string>& argv) : child(argv) {}

  // Its name after the greeting, or the fault's message.
  std::string Greet() {
    child.Write(session.Hello());
    const Event event = Await(child, lines, session, Deadline());
    if (const auto* fault = std::get_if<Fault>(&event)) return "fault: " + fault->message;
    return std::get<Ready>(event).name;
  }

  // What it makes of a sense: "moved", as a living robot does, or the
  // fault's message.
  std::string Answer() {
    child.Write(session.Pass(1));
    core::Grid maze;
    maze.fill(core::CELL_OPEN);
    child.Write(session.Sense(core::START_CELL, SensedAt(maze, core::START_CELL)));
    const Clock::time_point deadline = Deadline();
    for (;;) {
      const Event event = Await(child, lines, session, deadline);
      if (const auto* fault = std::get_if<Fault>(&event)) return "fault: " + fault->message;
      if (std::holds_alternative<Moved>(event)) return "moved";
    }
  }

  Clock::time_point Deadline() const { return Clock::now() + session.TimeLimit().value_or(10s); }

  ChildProcess child;
  Session session{TimeLimits{10s, 10s}};
  LineSplitter lines;
};

std::string Greeting(const std::vector<std::string>& argv) {
  Talk talk(argv);
  std::string name = talk.Greet();
  EndProgram(talk.child, true);
  return name;
}

TEST_F(SandboxRunTest, WritesNothingOutsideItsFolder) {
  TempDir home;  // the teacher's home
  const std::string target = home / "written.txt";
  ASSERT_EQ(Greeting({Fixture("writes_outside.sh"), target}), "written");
  ASSERT_TRUE(std::filesystem::exists(target));
  std::filesystem::remove(target);

  EXPECT_EQ(Greeting(Sandboxed({Fixture("writes_outside.sh"), target})), "refused");
  EXPECT_FALSE(std::filesystem::exists(target));
  // Its own folder is read-only too.
  const std::string own = Fixture("written_by_robot.txt");
  EXPECT_EQ(Greeting(Sandboxed({Fixture("writes_outside.sh"), own})), "refused");
  EXPECT_FALSE(std::filesystem::exists(own));
}

TEST_F(SandboxRunTest, WritesItsHomeUpToTheBound) {
  constexpr std::uint64_t bound = 1024 * 1024;
  EXPECT_EQ(Greeting(Sandboxed({Fixture("fills_tmp.sh"), "500000"}, nullptr, bound)), "written");
  EXPECT_EQ(Greeting(Sandboxed({Fixture("fills_tmp.sh"), "2000000"}, nullptr, bound)), "full");
}

TEST_F(SandboxRunTest, ReadsNothingOutsideItsFolder) {
  TempDir home;
  std::ofstream(home / "other_student.txt") << "secret-of-another\n";
  const struct {
    std::string file;
    std::string outside;
    std::string inside;
  } cases[] = {
      {home / "other_student.txt", "secret-of-another", "nothing"},
      {"/etc/hostname", "", "nothing"},                  // outside: whatever this machine is called
      {Fixture("steady.sh"), "#!/bin/sh", "#!/bin/sh"},  // its own folder it may read
  };
  for (const auto& c : cases) {
    if (!c.outside.empty()) {
      EXPECT_EQ(Greeting({Fixture("reads_outside.sh"), c.file}), c.outside);
    }
    EXPECT_EQ(Greeting(Sandboxed({Fixture("reads_outside.sh"), c.file})), c.inside) << c.file;
  }
}

TEST_F(SandboxRunTest, ReachesNoListenerOnTheLoopback) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
  const std::string port = std::to_string(ntohs(address.sin_port));
  // The robot names itself once its attempt is over, so a connection it
  // made is waiting to be accepted by then.
  const auto arrived = [listener] {
    const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection >= 0) ::close(connection);
    return connection >= 0;
  };

  EXPECT_EQ(Greeting({Fixture("connects.py"), port}), "connected");
  EXPECT_TRUE(arrived());
  EXPECT_EQ(Greeting(Sandboxed({Fixture("connects.py"), port})), "refused");
  EXPECT_FALSE(arrived());
  ::close(listener);
}

TEST_F(SandboxRunTest, RunsWithoutPrivilegesAndSeesOnlyItsOwnProcesses) {
  const std::string name = Greeting(Sandboxed({Fixture("privileges.sh")}));
  const std::string prefix = "nnp=1 cap=0000000000000000 seen=";
  ASSERT_TRUE(name.starts_with(prefix)) << name;
  // The first process, the robot's shell and the few it runs to count.
  EXPECT_LE(std::stoi(name.substr(prefix.size())), 5) << name;
}

TEST_F(SandboxRunTest, KillingItsParentEndsNothingOutside) {
  // Never run outside: there its parent is this test. Inside, its parent is
  // the first process, bubblewrap's or ours.
  SandboxEndReport report;
  for (const SandboxEndReport* first : {static_cast<SandboxEndReport*>(nullptr), &report}) {
    Talk talk(Sandboxed({Fixture("kills_parent.sh")}, first));
    EXPECT_EQ(talk.Greet(), "");
    EXPECT_EQ(talk.Answer(), "moved");
    EndProgram(talk.child, true);
  }
}

// Bubblewrap's status is 128 + N for a robot killed by signal N, and for one
// that exits with that status; the report tells them apart.
TEST_F(SandboxRunTest, TheEndReportGivesTheRobotsRealEnd) {
  const struct {
    std::string how;
    ChildExit exit;
  } cases[] = {
      {"0", {0, 0}},          {"3", {3, 0}},
      {"137", {137, 0}},  // bubblewrap alone would say SIGKILL
      {"KILL", {0, SIGKILL}}, {"SEGV", {0, SIGSEGV}},
  };
  for (const auto& c : cases) {
    const auto ended = [&c](const std::vector<std::string>& argv) {
      Talk talk(argv);
      EXPECT_EQ(talk.Greet(), "") << c.how;
      EXPECT_TRUE(talk.Answer().starts_with("fault: ")) << c.how;
      EXPECT_TRUE(talk.child.WaitForExit(Clock::now() + 10s)) << c.how;
      return talk.child.Exit().value_or(ChildExit{-1, -1});
    };
    EXPECT_EQ(ended({Fixture("exit_status.sh"), c.how}), c.exit) << c.how << " outside";
    SandboxEndReport report;
    const ChildExit bubblewrap = ended(Sandboxed({Fixture("exit_status.sh"), c.how}, &report));
    EXPECT_EQ(report.RobotExit(bubblewrap), c.exit) << c.how;
  }
  // Ended from outside, bubblewrap's own end is the one that counts.
  SandboxEndReport report;
  Talk talk(Sandboxed({Fixture("hang.sh")}, &report));
  EXPECT_EQ(talk.Greet(), "");
  talk.child.Kill();
  EXPECT_EQ(report.RobotExit(talk.child.Exit().value_or(ChildExit{})), (ChildExit{0, SIGKILL}));
}

// The sandbox's process namespace, as /proc names it ("pid:[4026532]"): that
// of bubblewrap's first child, the namespace's first process.
std::string NamespaceOf(pid_t bubblewrap) {
  const std::string id = std::to_string(bubblewrap);
  std::ifstream children("/proc/" + id + "/task/" + id + "/children");
  pid_t first = 0;
  if (!(children >> first)) return "";
  std::error_code error;
  const auto link =
      std::filesystem::read_symlink("/proc/" + std::to_string(first) + "/ns/pid", error);
  return error ? "" : link.string();
}

// Whether `pid` has ended and waits only to be reaped.
bool IsZombie(const std::filesystem::path& proc) {
  std::ifstream stat(proc / "stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t name_end = line.rfind(')');
  return name_end != std::string::npos && line.size() > name_end + 2 && line[name_end + 2] == 'Z';
}

// The processes of this machine that still run in the namespace `ns`.
std::size_t ProcessesIn(const std::string& ns) {
  std::size_t count = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code gone;
    const auto link = std::filesystem::read_symlink(entry.path() / "ns/pid", gone);
    if (!gone && link.string() == ns && !IsZombie(entry.path())) ++count;
  }
  return count;
}

// Waits, within a bound, for the count of processes in `ns` to meet `done`.
template <typename Done>
bool WaitForCount(const std::string& ns, Done done) {
  for (const auto give_up = Clock::now() + 20s; Clock::now() < give_up;) {
    if (done(ProcessesIn(ns))) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

TEST_F(SandboxRunTest, LeavesNoProcessBehind) {
  const struct {
    const char* comment;
    std::vector<std::string> argv;
    std::size_t at_least;  // processes in the sandbox before it ends
    bool ends_itself;      // told `end`, it ends by itself; else it is ended
  } cases[] = {
      // The namespace's first process, the robot and its sleeping descendant.
      {"a setsid grandchild whose parent ended", {Fixture("setsid_child.py"), "orphan"}, 3, false},
      {"a setsid child", {Fixture("setsid_child.py"), "child"}, 3, false},
      {"a setsid child of a robot that ends", {Fixture("setsid_child.py"), "child"}, 3, true},
      {"a robot that never answers again", {Fixture("hang.sh")}, 2, false},
      // The pace keeps this machine whole, as no limit on processes holds it
      // yet; the sandbox ends what it made all the same.
      {"a fork bomb", {Fixture("fork_bomb.py"), "slow", "0.02"}, 12, false},
  };
  for (const bool reported : {false, true}) {
    for (const auto& c : cases) {
      SandboxEndReport report;
      std::string ns;
      {
        Talk talk(Sandboxed(c.argv, reported ? &report : nullptr));
        EXPECT_FALSE(talk.Greet().starts_with("fault")) << c.comment;
        ns = NamespaceOf(talk.child.Pid());
        ASSERT_FALSE(ns.empty()) << c.comment;
        EXPECT_TRUE(WaitForCount(ns, [&](std::size_t n) { return n >= c.at_least; })) << c.comment;
        if (c.ends_itself) {
          talk.child.Write(talk.session.End());
          EXPECT_TRUE(talk.child.WaitForExit(Clock::now() + 10s)) << c.comment;
          EXPECT_EQ(report.RobotExit(*talk.child.Exit()), ChildExit{}) << c.comment;
        }
        EndProgram(talk.child, true);
      }
      EXPECT_TRUE(WaitForCount(ns, [](std::size_t n) { return n == 0; }))
          << c.comment << (reported ? ", under our first process" : "");
    }
  }
  // And the next robot runs.
  Talk next(Sandboxed({Fixture("steady.sh")}));
  EXPECT_EQ(next.Greet(), "steady");
  EXPECT_EQ(next.Answer(), "moved");
}

// Kestrune killed with no chance to end its robot: the sandbox goes with it.
TEST_F(SandboxRunTest, EndsWhenWhatStartedItIsKilled) {
  for (const bool reported : {false, true}) {
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    // One that reads nothing more, so that the end of its input, when its
    // starter dies, does not end it.
    const std::vector<std::string> argv = {Fixture("hang.sh")};
    SandboxEndReport report;
    const pid_t starter = ::fork();
    ASSERT_GE(starter, 0);
    if (starter == 0) {
      // Stands for Kestrune: starts the robot, greets it and waits for its end.
      pid_t bubblewrap = 0;
      try {
        Talk talk(Sandboxed(argv, reported ? &report : nullptr));
        if (!talk.Greet().starts_with("fault")) bubblewrap = talk.child.Pid();
        (void)!::write(pipe_fds[1], &bubblewrap, sizeof bubblewrap);
        ::pause();
      } catch (...) {
      }
      ::_exit(1);
    }
    ::close(pipe_fds[1]);
    pid_t bubblewrap = 0;
    EXPECT_EQ(::read(pipe_fds[0], &bubblewrap, sizeof bubblewrap),
              static_cast<ssize_t>(sizeof bubblewrap));
    ::close(pipe_fds[0]);
    const std::string ns = bubblewrap > 0 ? NamespaceOf(bubblewrap) : "";
    EXPECT_FALSE(ns.empty());
    EXPECT_TRUE(WaitForCount(ns, [](std::size_t n) { return n >= 2; }));
    ::kill(starter, SIGKILL);
    int status = 0;
    ::waitpid(starter, &status, 0);
    EXPECT_TRUE(WaitForCount(ns, [](std::size_t n) { return n == 0; }))
        << (reported ? "under our first process" : "under bubblewrap's");
    // Bubblewrap and the sandbox's first process came back to this
    // process, a subreaper: they are reaped.
    while (::waitpid(-1, &status, WNOHANG) > 0) {
    }
  }
}

}  // namespace
}  // namespace robot

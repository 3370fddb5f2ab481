// The sandbox's command line: what the robot may see, built from the robot's
// words and folder and from what this machine's root holds.
#include "robot/sandbox.h"

#include <fcntl.h>
#include <stdlib.h>  // realpath, mkdtemp
#include <sys/stat.h>
#include <unistd.h>  // access

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>  // PATH_MAX
#include <cstdio>   // sscanf
#include <cstdlib>  // getenv
#include <fstream>
#include <initializer_list>
#include <string_view>
#include <system_error>

#include "robot/child_process.h"  // StartError
#include "robot/protocol.h"       // CannotStartMessage
#include "robot/robot_name.h"     // FindProgramWord

namespace robot {

namespace {

bool IsExecutableFile(const std::string& file) {
  struct stat info {};
  return ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(file.c_str(), X_OK) == 0;
}

std::string Parent(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

bool IsUnder(std::string_view path, std::string_view folder) {
  if (folder == "/") return true;
  return path.size() > folder.size() && path.substr(0, folder.size()) == folder &&
         path[folder.size()] == '/';
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

constexpr std::string_view ELF_MAGIC = "\177ELF";

// How `file` opens: "elf" for a program, "#!" and its interpreter for a
// script, "" for neither; "?" when it cannot be read.
std::string Opening(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in.is_open()) return "?";
  char head[256] = {};
  in.read(head, sizeof head);
  const std::string first(head, static_cast<std::size_t>(in.gcount()));
  if (first.starts_with(ELF_MAGIC)) return "elf";
  if (!first.starts_with("#!")) return "";
  const std::size_t start = first.find_first_not_of(" \t", 2);
  if (start == std::string::npos) return "#!";
  return "#!" + first.substr(start, first.find_first_of(" \t\r\n", start) - start);
}

// Why the kernel would refuse to run `file`, as far as its opening says:
// neither a program nor a script (ENOEXEC), or a script whose interpreter is
// missing (ENOENT); 0 when it would run. Inside, bubblewrap would report
// either in words of its own.
int ExecError(const std::string& file) {
  const std::string opening = Opening(file);
  if (opening == "elf" || opening == "?") return 0;  // one that cannot be read: the start says
  if (opening.size() <= 2) return ENOEXEC;
  return IsExecutableFile(opening.substr(2)) ? 0 : ENOENT;
}

// Whether `path` is seen inside without a bind of its own.
bool IsInView(const std::string& path, const SandboxSettings& settings) {
  if (IsUnder(path, settings.folder)) return true;
  for (const SystemEntry& entry : settings.system) {
    if (IsUnder(path, entry.path)) return true;
  }
  return false;
}

// What must be bound for `program` to run inside: its installation (the
// folder above its bin/, with the libraries of lib/ beside it) or, where
// that would show more of the user's files than the program (the home
// itself, ~/.local with its data), the program file alone.
std::string ProgramBind(const std::string& program, const std::string& home) {
  const std::string folder = Parent(program);
  if (BaseName(folder) == "bin") {
    const std::string prefix = Parent(folder);
    const bool private_prefix =
        prefix == "/" || (!home.empty() && (prefix == home || prefix == home + "/.local"));
    if (!private_prefix && IsFolder(prefix + "/lib")) return prefix;
  }
  return program;
}

// The few entries of /etc a program needs, each read-only and only if it
// exists; nothing else of /etc (the user's and the system's settings,
// ssh's keys, the shadow file) is seen.
constexpr std::array<std::string_view, 6> ETC_ENTRIES = {
    "/etc/ld.so.cache",    // the dynamic linker finds the libraries by it
    "/etc/passwd",         // names of users (no passwords: those are in shadow),
    "/etc/group",          //   for a program that asks who it runs as
    "/etc/nsswitch.conf",  // where the C library looks those names up
    "/etc/localtime",      // the local time zone
    "/etc/alternatives",   // Debian's links from /usr/bin (awk, editor) pass through it
};

// Where the first process finds the report's FIFO inside.
constexpr std::string_view END_REPORT_INSIDE = "/.robot-end";

// The sandbox's first process when the robot's end is reported: the process
// namespace's init (pid 1, which no process inside can kill), that starts
// the robot, reaps what is orphaned inside, and once the robot has ended
// writes "signal N" or "exit N" into the FIFO and exits with bubblewrap's
// convention, which ends everything left inside. It closes its copies of
// the robot's pipes so as to hold none itself (bubblewrap's process outside
// still holds its own: a robot that closes its output and lives on is seen
// only by the time limit). In Perl, as perl-base is essential to Debian and
// in /usr: nothing to build, install or bind for it.
constexpr std::string_view FIRST_PROCESS = R"(use Fcntl;
my $report = shift @ARGV;
my $robot = fork;
exit 126 unless defined $robot;
if ($robot == 0) { delete $ENV{PERL_BADLANG}; exec { $ARGV[0] } @ARGV; exit 127; }
close STDIN; close STDOUT; close STDERR;
my $status = 0;
while ((my $pid = waitpid(-1, 0)) > 0) { if ($pid == $robot) { $status = $?; last; } }
my $signal = $status & 127;
if (sysopen(my $fifo, $report, O_WRONLY | O_NONBLOCK)) {
  syswrite($fifo, $signal ? "signal $signal\n" : "exit " . ($status >> 8) . "\n");
}
exit($signal ? 128 + $signal : $status >> 8);
)";

}  // namespace

SandboxEndReport::SandboxEndReport() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/kestrune-robot-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "a robot's end report");
  }
  folder_ = pattern;
  path_ = folder_ + "/end";
  if (::mkfifo(path_.c_str(), 0600) != 0 ||
      (fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
    const int error = errno;
    ::unlink(path_.c_str());
    ::rmdir(folder_.c_str());
    throw std::system_error(error, std::generic_category(), "a robot's end report");
  }
}

SandboxEndReport::~SandboxEndReport() {
  if (fd_ >= 0) ::close(fd_);
  ::unlink(path_.c_str());
  ::rmdir(folder_.c_str());
}

ChildExit SandboxEndReport::RobotExit(ChildExit bubblewrap) {
  std::string text;
  char buffer[4096];
  // More than a FIFO holds, and only its end kept: whatever else was
  // written there, the last line counts.
  for (int reads = 0; reads < 32; ++reads) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > 2 * sizeof buffer) text.erase(0, text.size() - sizeof buffer);
  }
  if (bubblewrap.signal != 0) return bubblewrap;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  const std::string last = text.substr(text.find_last_of('\n') + 1);
  int value = -1;
  char kind[8] = {};
  if (std::sscanf(last.c_str(), "%7s %d", kind, &value) != 2 || value < 0) return bubblewrap;
  const std::string_view word = kind;
  if (word == "signal" && bubblewrap.status == 128 + value) return {0, value};
  if (word == "exit" && bubblewrap.status == value) return {value, 0};
  return bubblewrap;
}

std::string FindBubblewrap(std::string_view path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string_view::npos) end = path.size();
    // An empty entry is the current folder, as for execvp; bubblewrap must
    // not be taken from wherever Kestrune happens to be started.
    const std::string_view folder = path.substr(start, end - start);
    if (!folder.empty() && folder.front() == '/') {
      const std::string candidate = std::string(folder) + "/bwrap";
      if (IsExecutableFile(candidate)) return candidate;
    }
    start = end + 1;
  }
  throw SandboxError(
      "The sandbox needs bwrap, which is not installed: install Debian's package bubblewrap.");
}

std::string FindBubblewrap() {
  if (const char* seam = std::getenv(NO_BUBBLEWRAP_SEAM); seam != nullptr && *seam != '\0') {
    return FindBubblewrap("");
  }
  const char* path = std::getenv("PATH");
  return FindBubblewrap(path != nullptr ? path : "");
}

std::string ResolveProgram(const std::string& program, std::string_view path,
                           const std::string& folder) {
  const auto checked = [&program](const std::string& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) throw StartError(CannotStartMessage(program, errno));
    if (S_ISDIR(info.st_mode) || ::access(file.c_str(), X_OK) != 0) {
      throw StartError(CannotStartMessage(program, EACCES));
    }
    if (const int error = ExecError(file); error != 0) {
      throw StartError(CannotStartMessage(program, error));
    }
    return file;
  };
  if (program.empty()) throw StartError(CannotStartMessage(program, ENOENT));
  if (program.find('/') != std::string::npos) {
    return checked(program.front() == '/' ? program : folder + "/" + program);
  }
  // As execvp: the first folder where the name is an executable file wins;
  // one where it exists but cannot be run is remembered as the reason.
  int reason = ENOENT;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string_view::npos) end = path.size();
    std::string dir(path.substr(start, end - start));
    if (dir.empty()) dir = ".";
    if (dir.front() != '/') dir = folder + "/" + dir;
    const std::string candidate = dir + "/" + program;
    if (IsExecutableFile(candidate)) return candidate;
    if (::access(candidate.c_str(), F_OK) == 0) reason = EACCES;
    start = end + 1;
  }
  throw StartError(CannotStartMessage(program, reason));
}

std::vector<SystemEntry> SystemView() {
  std::vector<SystemEntry> view{{"/usr", ""}};
  for (const char* top : {"/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"}) {
    struct stat info {};
    if (::lstat(top, &info) != 0) continue;
    if (S_ISLNK(info.st_mode)) {
      char target[PATH_MAX];
      const ssize_t n = ::readlink(top, target, sizeof target);
      if (n > 0) view.push_back({top, std::string(target, static_cast<std::size_t>(n))});
    } else if (S_ISDIR(info.st_mode)) {
      view.push_back({top, ""});
    }
  }
  return view;
}

std::vector<std::pair<std::string, std::string>> SandboxEnvironment() {
  std::vector<std::pair<std::string, std::string>> environment;
  for (const char* name : {"PATH", "LANG", "LC_ALL", "LC_CTYPE", "LC_MESSAGES"}) {
    if (const char* value = std::getenv(name)) environment.emplace_back(name, value);
  }
  return environment;
}

std::vector<std::string> SandboxArgv(const std::vector<std::string>& argv,
                                     const SandboxSettings& settings) {
  if (settings.folder == "/" ||
      (!settings.user_home.empty() &&
       (settings.folder == settings.user_home || IsUnder(settings.user_home, settings.folder)))) {
    throw SandboxError("The sandbox would show the robot all of " + settings.folder +
                       ", which holds the home folder: give the robot a folder of its own.");
  }
  std::vector<std::string> out{settings.bubblewrap};
  const auto add = [&out](std::initializer_list<std::string_view> words) {
    for (const std::string_view word : words) out.emplace_back(word);
  };
  for (const SystemEntry& entry : settings.system) {
    if (entry.target.empty()) {
      add({"--ro-bind", entry.path, entry.path});
    } else {
      add({"--symlink", entry.target, entry.path});
    }
  }
  for (const std::string_view file : ETC_ENTRIES) add({"--ro-bind-try", file, file});
  // A process file system of the sandbox's own process namespace, and a
  // /dev of bubblewrap's few devices (null, zero, random and the like).
  add({"--proc", "/proc", "--dev", "/dev"});
  // Private, empty and bounded (a tmpfs is memory): the real /tmp, /run and
  // /home are never seen, since a socket there still connects through a
  // read-only bind (the session bus leads out).
  add({"--size", std::to_string(settings.tmp_bytes), "--tmpfs", SANDBOX_TMP, "--dir",
       SANDBOX_HOME});
  // The program by the path it is started by, and by the file that path
  // leads to (a virtual environment's python3 is a link to the system's);
  // a script's interpreter alike.
  if (!argv.empty()) {
    std::vector<std::string> programs = {argv.front(), RealPath(argv.front())};
    if (const std::string opening = Opening(programs.back());
        opening.starts_with("#!") && opening.size() > 2) {
      programs.push_back(opening.substr(2));
      programs.push_back(RealPath(programs.back()));
    }
    std::vector<std::string> bound;
    for (const std::string& program : programs) {
      if (IsInView(program, settings)) continue;
      const std::string bind = ProgramBind(program, settings.user_home);
      if (std::find(bound.begin(), bound.end(), bind) != bound.end()) continue;
      add({"--ro-bind", bind, bind});
      bound.push_back(bind);
    }
  }
  add({"--ro-bind", settings.folder, settings.folder, "--chdir", settings.folder});
  if (!settings.end_report.empty()) {
    // A FIFO on a read-only bind can still be written, as a socket can be
    // connected: that is what it is here for.
    add({"--ro-bind", settings.end_report, END_REPORT_INSIDE, "--as-pid-1"});
  }
  add({"--clearenv"});
  for (const auto& [name, value] : settings.environment) {
    if (name != "HOME" && name != "TMPDIR") add({"--setenv", name, value});
  }
  add({"--setenv", "HOME", SANDBOX_HOME, "--setenv", "TMPDIR", SANDBOX_TMP});
  // The first process says nothing of a locale this machine lacks; the
  // robot is started without the variable.
  if (!settings.end_report.empty()) add({"--setenv", "PERL_BADLANG", "0"});
  // Namespaces of its own for everything (network, processes, IPC, host
  // name, and users and cgroups where the kernel allows); a session of its
  // own, so that it cannot push input into a terminal (TIOCSTI); ended by
  // the kernel when bubblewrap's parent goes; no capabilities, and
  // bubblewrap sets no-new-privileges, so that no set-user-id program
  // gives any back.
  add({"--unshare-all", "--new-session", "--die-with-parent", "--cap-drop", "ALL", "--"});
  if (!settings.end_report.empty()) {
    add({"/usr/bin/perl", "-e", FIRST_PROCESS, "--", END_REPORT_INSIDE});
  }
  out.insert(out.end(), argv.begin(), argv.end());
  return out;
}

namespace {

std::string CurrentFolder() {
  char folder[PATH_MAX];
  return ::getcwd(folder, sizeof folder) != nullptr ? std::string(folder) : std::string("/");
}

std::string Absolute(const std::string& path, const std::string& current) {
  return path.starts_with('/') ? path : current + "/" + path;
}

}  // namespace

std::string RobotFolder(const std::vector<std::string>& argv) {
  const std::string current = CurrentFolder();
  if (argv.empty()) return current;
  const ProgramWord word = FindProgramWord(argv);
  if (!word.file || word.index >= argv.size()) return current;
  const std::string& program = argv[word.index];
  // A first word without a slash is found on PATH: not a folder of the robot's.
  if (word.index == 0 && program.find('/') == std::string::npos) return current;
  return RealPath(Parent(Absolute(program, current)));
}

std::vector<std::string> SandboxCommand(std::vector<std::string> argv, const std::string& folder,
                                        const SandboxEndReport& report) {
  if (argv.empty()) throw std::invalid_argument("a robot's command has at least one word");
  SandboxSettings settings;
  settings.bubblewrap = FindBubblewrap();
  const char* path = std::getenv("PATH");
  const std::string current = CurrentFolder();
  argv.front() = ResolveProgram(argv.front(), path != nullptr ? path : "/bin:/usr/bin", current);
  // The script an interpreter is given, by the path it has here.
  const ProgramWord word = FindProgramWord(argv);
  if (word.file && word.index > 0 && word.index < argv.size()) {
    argv[word.index] = Absolute(argv[word.index], current);
  }
  settings.folder = folder;
  settings.system = SystemView();
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    settings.user_home = RealPath(home);
  }
  settings.environment = SandboxEnvironment();
  settings.end_report = report.Path();
  return SandboxArgv(argv, settings);
}

}  // namespace robot

// The sandbox's command line: what the robot may see, built from the robot's
// words and folder and from what this machine's root holds.
#include "robot/sandbox.h"

#include <stdlib.h>  // realpath
#include <sys/stat.h>
#include <unistd.h>  // access

#include <array>
#include <cerrno>
#include <climits>  // PATH_MAX
#include <cstdlib>  // getenv
#include <fstream>
#include <initializer_list>
#include <string_view>

#include "robot/child_process.h"  // StartError
#include "robot/protocol.h"       // CannotStartMessage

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

// Why the kernel would refuse to run `file`, as far as its first line says:
// neither a program nor a script (ENOEXEC), or a script whose interpreter is
// missing (ENOENT); 0 when it would run. Inside, bubblewrap would report
// either in words of its own.
int ExecError(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in.is_open()) return 0;  // one that may be run but not read: the start will say
  std::string first;
  std::getline(in, first);
  if (first.starts_with("\x7f"
                        "ELF"))
    return 0;
  if (!first.starts_with("#!")) return ENOEXEC;
  const std::size_t start = first.find_first_not_of(" \t", 2);
  if (start == std::string::npos) return ENOEXEC;
  const std::string interpreter = first.substr(start, first.find_first_of(" \t\r", start) - start);
  return IsExecutableFile(interpreter) ? 0 : ENOENT;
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

}  // namespace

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
  // Private and empty: the real /tmp, /run and /home are never seen, since
  // a socket there still connects through a read-only bind (the session
  // bus leads out). Bubblewrap 0.8 cannot bound a tmpfs's size (--size came
  // later): what the robot writes here is bounded by the memory limit, as a
  // tmpfs's pages count against the memory cgroup of whoever wrote them,
  // and each file by the limit on a file's size.
  add({"--tmpfs", SANDBOX_TMP, "--dir", SANDBOX_HOME});
  // The program by the path it is started by, and by the file that path
  // leads to (a virtual environment's python3 is a link to the system's).
  if (!argv.empty()) {
    std::string bound;
    for (const std::string& program : {argv.front(), RealPath(argv.front())}) {
      if (IsInView(program, settings)) continue;
      const std::string bind = ProgramBind(program, settings.user_home);
      if (bind != bound) add({"--ro-bind", bind, bind});
      bound = bind;
    }
  }
  add({"--ro-bind", settings.folder, settings.folder, "--chdir", settings.folder});
  add({"--clearenv"});
  for (const auto& [name, value] : settings.environment) {
    if (name != "HOME" && name != "TMPDIR") add({"--setenv", name, value});
  }
  add({"--setenv", "HOME", SANDBOX_HOME, "--setenv", "TMPDIR", SANDBOX_TMP});
  // Namespaces of its own for everything (network, processes, IPC, host
  // name, and users and cgroups where the kernel allows); a session of its
  // own, so that it cannot push input into a terminal (TIOCSTI); ended by
  // the kernel when bubblewrap's parent goes; no capabilities, and
  // bubblewrap sets no-new-privileges, so that no set-user-id program
  // gives any back.
  add({"--unshare-all", "--new-session", "--die-with-parent", "--cap-drop", "ALL", "--"});
  out.insert(out.end(), argv.begin(), argv.end());
  return out;
}

}  // namespace robot

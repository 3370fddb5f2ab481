// The sandbox a robot program may be run in: the bubblewrap command line that
// starts it with a read-only view of the system and of its own folder, a
// private writable temporary folder and home, and no network, no other
// process, no capability.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "robot/child_process.h"  // ChildExit

namespace robot {

// The sandbox cannot be had on this machine; what() is one line for the user.
class SandboxError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The test seam: with this variable set to anything but empty,
// FindBubblewrap() finds none, as on a machine without bubblewrap.
inline constexpr const char* NO_BUBBLEWRAP_SEAM = "KESTRUNE_TESTING_NO_BUBBLEWRAP";

// bubblewrap's program as an absolute path, found on `path` (a PATH value).
// Throws SandboxError ("The sandbox needs bwrap, which is not installed:
// install Debian's package bubblewrap.") when it is not there.
std::string FindBubblewrap(std::string_view path);
// The same on this process's PATH (none with the seam set).
std::string FindBubblewrap();

// `program` as execvp would find it on `path` (a name with a slash as it
// stands, relative to `folder` when it is not absolute; one without, on
// `path`), as an absolute path. Throws StartError with the message a start
// outside the sandbox gives ("The robot cannot be started: PROGRAM: No such
// file or directory."), so that a failed start reads the same inside and out:
// bubblewrap would otherwise report it in words of its own.
std::string ResolveProgram(const std::string& program, std::string_view path,
                           const std::string& folder);

// One entry at the root that holds the system's programs and libraries: a
// folder bound read-only, or a symbolic link made again inside (/bin ->
// usr/bin on a merged /usr).
struct SystemEntry {
  std::string path;    // absolute, "/lib64"
  std::string target;  // the link's target; empty for a folder
  friend bool operator==(const SystemEntry&, const SystemEntry&) = default;
};

// /usr and those of /bin, /sbin, /lib, /lib32, /lib64 and /libx32 that this
// machine has, as they are here.
std::vector<SystemEntry> SystemView();

// What the robot may write in the sandbox, all of it in memory (a tmpfs).
inline constexpr std::uint64_t DEFAULT_TMP_BYTES = 64 * 1024 * 1024;

struct SandboxSettings {
  std::string bubblewrap;           // from FindBubblewrap()
  std::string folder;               // the robot's folder, absolute: read-only, and where it starts
  std::vector<SystemEntry> system;  // from SystemView()
  std::string user_home;            // never bound whole for a program found under it
  // The size of the private temporary folder and home together.
  std::uint64_t tmp_bytes = DEFAULT_TMP_BYTES;
  // The variables the robot sees (after --clearenv, so that a token in the
  // user's environment stays outside); HOME and TMPDIR are the sandbox's own.
  std::vector<std::pair<std::string, std::string>> environment;
  // A SandboxEndReport's Path(): the sandbox's first process is then one of
  // ours, which tells how the robot really ended. Empty: bubblewrap's own,
  // which reports a robot killed by signal N as exit status 128 + N.
  std::string end_report;
};

// How the robot in a sandbox really ended, told by the sandbox's first
// process through a FIFO in a private folder of this process's, since
// bubblewrap's exit status cannot tell a signal from an exit status above
// 128. Each robot has its own; Path() goes into SandboxSettings::end_report.
class SandboxEndReport {
 public:
  // Throws std::system_error when the folder or the FIFO cannot be made.
  SandboxEndReport();
  ~SandboxEndReport();
  SandboxEndReport(const SandboxEndReport&) = delete;
  SandboxEndReport& operator=(const SandboxEndReport&) = delete;

  const std::string& Path() const { return path_; }
  // The robot's end, from bubblewrap's once it has ended: the report where
  // it agrees with bubblewrap's status (what the robot or its descendants
  // may have written there can only lie about the robot itself, and only
  // as far as that status allows); bubblewrap's own otherwise (killed
  // itself, or failed before the robot ran).
  ChildExit RobotExit(ChildExit bubblewrap);

 private:
  std::string folder_;
  std::string path_;
  int fd_ = -1;
};

// The private temporary folder and the home in it; empty at the start, of
// SandboxSettings::tmp_bytes at most, and gone at the end.
inline constexpr std::string_view SANDBOX_TMP = "/tmp";
inline constexpr std::string_view SANDBOX_HOME = "/tmp/home";

// The variables of this process's environment that a robot is given in the
// sandbox: PATH and the locale's.
std::vector<std::pair<std::string, std::string>> SandboxEnvironment();

// The command that runs `argv` in the sandbox, for ChildProcess. argv[0] must
// already be resolved (ResolveProgram): it is looked up outside, so that the
// same program runs inside. A program outside the system's folders and the
// robot's folder (a python3 under the user's home) is bound read-only with
// its installation: the folder above its bin/, or the program file alone.
// Throws SandboxError when the robot's folder holds the user's home (the
// home itself, /home, /), which the robot would then read whole: "The
// sandbox would show the robot all of FOLDER, which holds the home folder:
// give the robot a folder of its own."
std::vector<std::string> SandboxArgv(const std::vector<std::string>& argv,
                                     const SandboxSettings& settings);

// A robot's folder: the folder of its command's program file (FindProgramWord),
// absolute, or the current folder when the program is not a file (python -m)
// or has no slash and is found on PATH.
std::string RobotFolder(const std::vector<std::string>& argv);

// A robot's command made ready for ChildProcess in the sandbox, on this
// machine: bubblewrap found on PATH, the program resolved outside, the
// program word made absolute (the robot starts in `folder`, not where
// Kestrune was started), the system's view, the user's HOME kept out, the
// sandbox's environment and `report`'s FIFO. Throws SandboxError and
// StartError as FindBubblewrap, ResolveProgram and SandboxArgv do.
std::vector<std::string> SandboxCommand(std::vector<std::string> argv, const std::string& folder,
                                        const SandboxEndReport& report);

}  // namespace robot

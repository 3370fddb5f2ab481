// A robot's cgroup: found under this process's own cgroups through
// /proc/self/cgroup and /proc/self/mountinfo, bounded by writing its limit
// files, ended by killing what its cgroup.procs lists.
#include "robot/cgroup.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>  // getenv
#include <cstring>
#include <mutex>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>

#include "robot/process_tree.h"  // MAX_ROBOTS

namespace robot {

namespace {

constexpr std::uint64_t MIB = 1024 * 1024;
constexpr std::string_view FOLDER_PREFIX = "kestrune-robot-";

// By the system's calls: a cgroup's files are read several times in every
// robot's end.
std::string ReadFile(const std::string& path) {
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

bool WriteFile(const std::string& path, std::string_view text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return written;
}

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// The value after `key` in a file of "key value" lines (memory.events,
// pids.events, memory.oom_control); 0 when it is not there.
std::uint64_t Counter(const std::string& path, std::string_view key) {
  std::istringstream in(ReadFile(path));
  std::string name;
  std::uint64_t value = 0;
  while (in >> name >> value) {
    if (name == key) return value;
  }
  return 0;
}

std::vector<pid_t> ReadPids(const std::string& folder) {
  std::vector<pid_t> pids;
  pid_t pid = 0;
  for (const char c : ReadFile(folder + "/cgroup.procs")) {
    if (c >= '0' && c <= '9') {
      pid = pid * 10 + (c - '0');
    } else if (pid > 0) {
      pids.push_back(std::exchange(pid, 0));
    }
  }
  if (pid > 0) pids.push_back(pid);
  return pids;
}

// Where this process's cgroup of one hierarchy is: for cgroup v2 (`v1`
// empty) or for the v1 hierarchy with the controller `v1`; empty when that
// hierarchy is not mounted here or this process is not in it.
std::string OwnFolder(std::string_view v1) {
  std::string own;  // the cgroup's path within its hierarchy
  {
    std::istringstream lines(ReadFile("/proc/self/cgroup"));
    for (std::string line; std::getline(lines, line);) {
      const std::size_t first = line.find(':');
      const std::size_t second = line.find(':', first + 1);
      if (first == std::string::npos || second == std::string::npos) continue;
      const std::string_view controllers =
          std::string_view(line).substr(first + 1, second - first - 1);
      bool match = v1.empty() ? controllers.empty() : false;
      for (std::size_t at = 0; !v1.empty() && at <= controllers.size();) {
        const std::size_t comma = std::min(controllers.find(',', at), controllers.size());
        if (controllers.substr(at, comma - at) == v1) match = true;
        at = comma + 1;
      }
      if (match) own = line.substr(second + 1);
    }
  }
  if (own.empty()) return "";
  // mountinfo: ID PARENT MAJ:MIN ROOT MOUNTPOINT OPTIONS... - TYPE SOURCE SUPEROPTIONS
  std::istringstream lines(ReadFile("/proc/self/mountinfo"));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string id, parent, device, root, point, word;
    fields >> id >> parent >> device >> root >> point;
    while (fields >> word && word != "-") {
    }
    std::string type, source, options;
    fields >> type >> source >> options;
    if (v1.empty() ? type != "cgroup2" : type != "cgroup") continue;
    if (!v1.empty() &&
        ("," + options + ",").find("," + std::string(v1) + ",") == std::string::npos) {
      continue;
    }
    if (root == "/") root.clear();
    if (!own.starts_with(root)) continue;
    return point + own.substr(root.size());
  }
  return "";
}

bool HasWord(std::string_view text, std::string_view word) {
  std::istringstream in{std::string(text)};
  for (std::string each; in >> each;) {
    if (each == word) return true;
  }
  return false;
}

// The folder under which robots' cgroups are made in the unified tree:
// this process's own cgroup, its memory and pids controllers enabled for
// its children. A cgroup with processes in it cannot enable them (the
// tree's rule against processes beside children), so this process first
// moves into a leaf of its own beside the robots'. Empty when the tree
// does not delegate both controllers here.
std::string UnifiedParent() {
  const std::string own = OwnFolder("");
  if (own.empty()) return "";
  const std::string controllers = ReadFile(own + "/cgroup.controllers");
  if (!HasWord(controllers, "memory") || !HasWord(controllers, "pids")) return "";
  const std::string control = own + "/cgroup.subtree_control";
  const auto enabled = [&] {
    const std::string now = ReadFile(control);
    return HasWord(now, "memory") && HasWord(now, "pids");
  };
  if (enabled()) return own;
  if (WriteFile(control, "+memory +pids")) return own;
  if (errno != EBUSY) return "";
  const std::string leaf = own + "/kestrune";
  if ((::mkdir(leaf.c_str(), 0755) != 0 && errno != EEXIST) ||
      !WriteFile(leaf + "/cgroup.procs", std::to_string(::getpid()))) {
    return "";
  }
  return WriteFile(control, "+memory +pids") ? own : "";
}

// The folders robots' cgroups are made under, found once: v2's, or v1's
// memory and pids hierarchies'.
struct Parents {
  std::string unified;
  std::string memory;
  std::string pids;
};

// Removes what a Kestrune that ended without cleaning up (it was killed)
// left in `parent`: its robots' cgroups, after killing what is in them.
void RemoveStale(const std::string& parent) {
  DIR* listing = ::opendir(parent.c_str());
  if (listing == nullptr) return;
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with(FOLDER_PREFIX)) continue;
    const pid_t owner = std::atoi(std::string(name.substr(FOLDER_PREFIX.size())).c_str());
    if (owner > 0 && ::kill(owner, 0) != 0 && errno == ESRCH) {
      stale.push_back(parent + "/" + std::string(name));
    }
  }
  ::closedir(listing);
  for (const std::string& folder : stale) {
    for (int round = 0; round < 8 && !ReadPids(folder).empty(); ++round) {
      for (const pid_t pid : ReadPids(folder)) ::kill(pid, SIGKILL);
      ::usleep(10000);
    }
    ::rmdir(folder.c_str());
  }
}

const Parents& FindParents() {
  static const Parents parents = [] {
    Parents found;
    found.unified = UnifiedParent();
    if (found.unified.empty()) {
      found.memory = OwnFolder("memory");
      found.pids = OwnFolder("pids");
      for (std::string* folder : {&found.memory, &found.pids}) {
        if (!folder->empty() && ::access(folder->c_str(), W_OK) != 0) folder->clear();
      }
    }
    for (const std::string& parent : {found.unified, found.memory, found.pids}) {
      if (!parent.empty()) RemoveStale(parent);
    }
    return found;
  }();
  return parents;
}

std::atomic<std::uint64_t> g_next_cgroup{1};

// The cgroups alive in this process, for the ending signals' handler: the
// path of each one's cgroup.procs, published by its flag.
struct HandlerSlot {
  std::atomic<bool> used{false};
  char procs[512] = {};
};
std::array<HandlerSlot, ProcessTree::MAX_ROBOTS> g_slots;

void KillListed(const char* procs) noexcept {
  const int fd = ::open(procs, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char buffer[4096];
  pid_t pid = 0;
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] >= '0' && buffer[i] <= '9') {
        pid = pid * 10 + (buffer[i] - '0');
      } else {
        if (pid > 0) ::kill(pid, SIGKILL);
        pid = 0;
      }
    }
  }
  if (pid > 0) ::kill(pid, SIGKILL);
  ::close(fd);
}

// Emptied cgroups of this process's robots, kept for the next robot: making
// and removing one costs more than the rest of a start. Removed when this
// process ends; after a kill, by the next one (RemoveStale).
class Pool {
 public:
  ~Pool() {
    for (const Kept& kept : kept_) Remove(kept);
  }
  struct Kept {
    std::string memory;
    std::string pids;
    bool unified = false;
    std::optional<Limits> limits;  // as written into it last
  };
  std::optional<Kept> Take() {
    const std::lock_guard lock(mutex_);
    if (kept_.empty()) return std::nullopt;
    Kept kept = std::move(kept_.back());
    kept_.pop_back();
    return kept;
  }
  // False when the pool is full: the caller removes it.
  bool Give(Kept kept) {
    const std::lock_guard lock(mutex_);
    if (kept_.size() >= ProcessTree::MAX_ROBOTS / 16) return false;
    kept_.push_back(std::move(kept));
    return true;
  }
  static void Remove(const Kept& kept) {
    for (const std::string& folder : {kept.memory, kept.pids}) {
      if (folder.empty()) continue;
      // The processes killed leave the cgroup a moment after; one that
      // cannot be removed now is removed by the next Kestrune (RemoveStale).
      for (int tries = 0; tries < 100 && ::rmdir(folder.c_str()) != 0 && errno == EBUSY; ++tries) {
        ::usleep(1000);
      }
      if (kept.unified) break;
    }
  }

 private:
  std::mutex mutex_;
  std::vector<Kept> kept_;
};

Pool g_pool;

}  // namespace

std::unique_ptr<RobotCgroup> RobotCgroup::Make(const Limits& limits) {
  if (const char* seam = std::getenv(NO_CGROUP_SEAM); seam != nullptr && *seam != '\0') {
    return nullptr;
  }
  std::unique_ptr<RobotCgroup> made(new RobotCgroup);
  if (std::optional<Pool::Kept> kept = g_pool.Take()) {
    made->memory_ = std::move(kept->memory);
    made->pids_ = std::move(kept->pids);
    made->unified_ = kept->unified;
    made->limits_ = kept->limits;
  } else {
    const Parents& parents = FindParents();
    const std::string name = std::string(FOLDER_PREFIX) + std::to_string(::getpid()) + "-" +
                             std::to_string(g_next_cgroup++);
    const auto make = [&name](const std::string& parent) -> std::string {
      if (parent.empty()) return "";
      const std::string folder = parent + "/" + name;
      return ::mkdir(folder.c_str(), 0755) == 0 ? folder : "";
    };
    if (!parents.unified.empty()) {
      made->unified_ = true;
      made->memory_ = made->pids_ = make(parents.unified);
      if (made->memory_.empty()) return nullptr;
    } else {
      made->memory_ = make(parents.memory);
      made->pids_ = make(parents.pids);
      if (made->memory_.empty() && made->pids_.empty()) return nullptr;
    }
  }
  for (const std::string& folder : {made->memory_, made->pids_}) {
    if (folder.empty() || (made->unified_ && !made->join_fds_.empty())) continue;
    const int fd = ::open((folder + "/cgroup.procs").c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    made->join_fds_.push_back(fd);
  }
  const std::string memory_bytes = std::to_string(limits.memory_mib * MIB);
  const std::string processes = std::to_string(limits.processes);
  const bool written = made->limits_ && made->limits_->memory_mib == limits.memory_mib &&
                       made->limits_->processes == limits.processes;
  made->limits_.reset();
  if (written) {
    // A kept cgroup with these limits already.
  } else if (made->unified_) {
    // No swap, so that the limit is the memory the robot really holds.
    if (!WriteFile(made->memory_ + "/memory.max", memory_bytes) ||
        !WriteFile(made->pids_ + "/pids.max", processes)) {
      return nullptr;
    }
    if (Exists(made->memory_ + "/memory.swap.max")) {
      WriteFile(made->memory_ + "/memory.swap.max", "0");
    }
  } else {
    // memsw, where swap is accounted, bounds memory and swap together; it
    // may never be below the memory limit, so the two are written in the
    // order that keeps it so.
    const std::string memsw = made->memory_ + "/memory.memsw.limit_in_bytes";
    const bool swap = !made->memory_.empty() && Exists(memsw);
    if (!made->memory_.empty()) {
      if (swap) WriteFile(memsw, memory_bytes);
      if (!WriteFile(made->memory_ + "/memory.limit_in_bytes", memory_bytes)) return nullptr;
      if (swap && !WriteFile(memsw, memory_bytes)) return nullptr;
    }
    if (!made->pids_.empty() && !WriteFile(made->pids_ + "/pids.max", processes)) {
      return nullptr;
    }
  }
  made->limits_ = limits;
  // What an earlier robot in a kept cgroup reached is not this one's.
  made->oom_kills_before_ = made->OomKills();
  made->refused_forks_before_ = made->RefusedForks();
  const std::string listed =
      (made->HoldsProcesses() ? made->pids_ : made->memory_) + "/cgroup.procs";
  for (std::size_t i = 0; i < g_slots.size() && listed.size() < sizeof g_slots[i].procs; ++i) {
    if (g_slots[i].used.load()) continue;
    // Claimed with the path still empty (a free slot's is): a handler that
    // reads it then opens nothing.
    bool expected = false;
    if (!g_slots[i].used.compare_exchange_strong(expected, true)) continue;
    std::memcpy(g_slots[i].procs, listed.c_str(), listed.size() + 1);
    made->slot_ = static_cast<int>(i);
    break;
  }
  return made;
}

RobotCgroup::~RobotCgroup() {
  const bool emptied = KillAll();
  if (slot_ >= 0) {
    g_slots[static_cast<std::size_t>(slot_)].procs[0] = '\0';
    g_slots[static_cast<std::size_t>(slot_)].used = false;
  }
  // No descriptor is kept: a robot's end leaves none behind.
  for (const int fd : join_fds_) ::close(fd);
  Pool::Kept kept{memory_, pids_, unified_, limits_};
  bool empty = emptied || Empty();
  for (int tries = 0; tries < 100 && !empty; ++tries) {
    ::usleep(1000);
    empty = Empty();
  }
  if (!empty || !g_pool.Give(kept)) Pool::Remove(kept);
}

bool RobotCgroup::JoinSelf() const noexcept {
  for (const int fd : join_fds_) {
    if (::write(fd, "0", 1) != 1) return false;
  }
  return true;
}

std::vector<pid_t> RobotCgroup::Pids() const {
  // In v1 both hierarchies hold the same processes: joined together, and
  // inherited together by every child.
  return ReadPids(HoldsProcesses() ? pids_ : memory_);
}

bool RobotCgroup::KillAll() const {
  // cgroup.kill (Linux 5.14) kills at once whatever forks meanwhile.
  if (unified_ && WriteFile(pids_ + "/cgroup.kill", "1")) return false;
  for (int round = 0; round < 16; ++round) {
    const std::vector<pid_t> pids = Pids();
    if (pids.empty()) return true;
    for (const pid_t pid : pids) ::kill(pid, SIGKILL);
  }
  return false;
}

std::uint64_t RobotCgroup::OomKills() const {
  if (!HoldsMemory()) return 0;
  return Counter(memory_ + (unified_ ? "/memory.events" : "/memory.oom_control"), "oom_kill");
}

std::uint64_t RobotCgroup::RefusedForks() const {
  return HoldsProcesses() ? Counter(pids_ + "/pids.events", "max") : 0;
}

bool RobotCgroup::MemoryLimitReached() const { return OomKills() > oom_kills_before_; }

bool RobotCgroup::ProcessLimitReached() const { return RefusedForks() > refused_forks_before_; }

void KillEveryCgroup() noexcept {
  // Twice: what forked while the first round read the list.
  for (int round = 0; round < 2; ++round) {
    for (const HandlerSlot& slot : g_slots) {
      if (slot.used.load()) KillListed(slot.procs);
    }
  }
}

}  // namespace robot

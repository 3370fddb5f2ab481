// The runner's batch: mazes run on worker threads, results printed by the
// calling thread strictly in the order of the arguments.
#include "runner/batch.h"

#include <sched.h>  // sched_getaffinity

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "files/weights_file.h"
#include "runner/ordered_pool.h"
#include "runner/picture.h"
#include "runner/progress.h"

namespace runner {
namespace {

std::string WeightsTarget(const std::string& dir, const std::string& maze) {
  return (std::filesystem::path(dir) /
          std::filesystem::path(maze).filename().replace_extension(".wei"))
      .string();
}

// The robots of a batch as it runs them: at least one, the built-in robot
// when none is given, and their output folders, within DIR with several.
struct Robots {
  explicit Robots(const BatchOptions& options) : list(options.robots) {
    if (list.empty()) list.emplace_back();
    if (list.size() > 1) {
      folders = RobotFolders(list);
    } else {
      folders.assign(1, std::string());
    }
  }
  // `dir`, or its folder for robot `r` when there are several.
  std::string Dir(const std::string& dir, std::size_t r) const {
    return folders[r].empty() ? dir : (std::filesystem::path(dir) / folders[r]).string();
  }
  std::vector<BatchRobot> list;
  std::vector<std::string> folders;
};

// A maze's record and what the worker did with it, for the printing
// thread. The line is made on the worker when its steps are in memory.
struct Result {
  RunRecord record;
  std::string json;            // the line, when the run kept its steps
  bool weights_saved = false;  // the worker saved the map already
  files::SaveResult saved;
  files::SaveResult picture;     // the picture's save, when there is one
  files::SaveResult transcript;  // the transcript's save, when there is one
};

std::string PictureTarget(const BatchOptions& options, const Robots& robots, std::size_t r,
                          const std::string& name) {
  return (std::filesystem::path(robots.Dir(options.pictures_dir, r)) / name).string();
}

// The part of a maze's work that does not depend on the others. A map
// whose file no other maze writes is saved here; `weights_target` is empty
// when the map must wait for its turn. Each picture has a name of its own,
// so the workers write them.
void Process(const BatchOptions& options, const Robots& robots, std::size_t r,
             const std::string& maze, const std::string& weights_target, const std::string& picture,
             const std::string& transcript, Result& result) {
  const BatchRobot& robot = robots.list[r];
  // A transcript is kept in memory, within its bound, and saved whole.
  std::ostringstream transcript_text;
  const TranscriptOut transcript_out{&transcript_text, robot.name, robot.command};
  result.record =
      RunMaze(maze, options.max_ticks, KEPT_PATH_STEPS, robot.program ? &*robot.program : nullptr,
              transcript.empty() ? nullptr : &transcript_out);
  result.transcript = files::SaveResult{true, {}};
  if (!transcript.empty() && result.record.opened) {
    result.transcript = files::WriteWholeFile(
        (std::filesystem::path(robots.Dir(options.transcripts_dir, r)) / transcript).string(),
        transcript_text.str());
  }
  result.record.robot = r;
  result.record.robot_name = robot.name;
  const RunRecord& record = result.record;
  result.json.clear();
  result.weights_saved = false;
  result.saved = files::SaveResult();
  result.picture = files::SaveResult{true, {}};
  if (!record.opened) {
    result.record.model.reset();
    return;
  }
  if (!picture.empty()) {
    result.picture = files::WriteWholeFile(PictureTarget(options, robots, r, picture),
                                           MazePicture(record, options.pictures_map));
  }
  if (record.steps.Kept()) FormatRunJson(result.json, record);
  if (!weights_target.empty()) {
    result.saved = files::SaveWeightsFile(record.model->WeightGrid, weights_target);
    result.weights_saved = true;
  }
  // The model, most of a record's size, waits for the printing thread only
  // for a line still to be written or a map still to be saved.
  const bool map_waits = !options.weights_dir.empty() && !result.weights_saved;
  if (record.steps.Kept() && !map_waits) result.record.model.reset();
}

// Roughly what a result holds, for the bound on those waiting.
std::size_t Bytes(const Result& result) {
  return sizeof result + result.json.capacity() + result.record.robot_log.capacity() +
         result.record.steps.Bytes() + (result.record.model ? sizeof(core::Model) : 0);
}

// What the calling thread does with each result, in the order of the files.
class Printer {
 public:
  Printer(const BatchOptions& options, const Robots& robots,
          const std::vector<std::string>& pictures, std::ostream& out, std::ostream& err)
      : options_(options),
        robots_(robots),
        pictures_(pictures),
        out_(out),
        err_(err),
        progress_(err, options.mazes.size(), options.progress) {}

  // The result of pair `i`: maze i / R with robot i % R of R robots.
  void Print(std::size_t i, Result& result) {
    const std::size_t r = i % robots_.list.size();
    const std::string& maze = options_.mazes[i / robots_.list.size()];
    const RunRecord& record = result.record;
    if (!record.opened) {
      // The reader's and the save's messages begin with the file's path;
      // said once, at the maze's first robot.
      if (r == 0) {
        Fail("cannot read " + record.open_error);
      } else {
        status_ = Worse(status_, EXIT_FAILED);
      }
    } else {
      if (record.steps.Kept()) {
        out_ << result.json;
      } else {
        WriteRunJson(out_, record);
      }
      out_ << '\n';
      if (record.outcome == Outcome::RobotFault) {
        status_ = Worse(status_, EXIT_ROBOT_FAILED);
      } else if (record.outcome == Outcome::TickLimit) {
        status_ = Worse(status_, EXIT_TICK_LIMIT);
      }
      if (!options_.weights_dir.empty()) SaveMap(maze, r, result);
      if (!pictures_[i].empty()) TellPicture(maze, r, pictures_[i], result);
      if (!result.transcript.ok) Fail("cannot save " + result.transcript.error);
      TellRobotLog(maze, result);
    }
    for (MazeSink* sink : options_.sinks) {
      const std::string message = sink->Take(record);
      if (!message.empty()) Fail(message);
    }
    // A maze is done once its last robot's run is.
    if (r + 1 == robots_.list.size()) progress_.Done(i / robots_.list.size() + 1);
  }

  ExitStatus Status() const { return status_; }

 private:
  void SaveMap(const std::string& maze, std::size_t r, Result& result) {
    if (result.weights_saved) {
      if (!result.saved.ok) Fail("cannot save " + result.saved.error);
      return;
    }
    // A file that several mazes write, in their order.
    const std::string target = WeightsTarget(robots_.Dir(options_.weights_dir, r), maze);
    result.saved = files::SaveWeightsFile(result.record.model->WeightGrid, target);
    if (!result.saved.ok) {
      Fail("cannot save " + result.saved.error);
      return;
    }
    const auto [last, first] = last_saved_.try_emplace(target, maze);
    if (!first) {
      Say("the map of " + maze + " replaces that of " + last->second + " in " + target);
      last->second = maze;
    }
  }

  // The program's standard error, each line after the maze's name, and
  // the robot's when there are several.
  void TellRobotLog(const std::string& maze, const Result& result) {
    const RunRecord& record = result.record;
    if (record.robot_log.empty() && record.robot_log_left_out == 0) return;
    out_.flush();
    progress_.Wipe();
    const std::string from = robots_.list.size() > 1 ? maze + " (" + record.robot_name + ")" : maze;
    std::string_view log = record.robot_log;
    std::uint64_t left_out = record.robot_log_left_out;
    if (left_out != 0) {
      // The kept part begins where the bound fell, most likely within a line;
      // one that is a single line is kept whole, so that something follows.
      const std::size_t newline = log.find('\n');
      const std::size_t cut =
          newline != std::string_view::npos && newline + 1 < log.size() ? newline + 1 : 0;
      left_out += cut;
      log.remove_prefix(cut);
      err_ << from << ": [" << left_out
           << " bytes of the robot's standard error left out before what follows]\n";
    }
    while (!log.empty()) {
      const std::size_t end = log.find('\n');
      err_ << from << ": " << log.substr(0, end) << '\n';
      log.remove_prefix(end == std::string_view::npos ? log.size() : end + 1);
    }
  }

  void TellPicture(const std::string& maze, std::size_t r, const std::string& picture,
                   const Result& result) {
    const std::filesystem::path name(maze);
    // Said once per maze, at its first robot's turn.
    if (r == 0 &&
        picture != std::filesystem::path(name.filename()).replace_extension(".svg").string()) {
      Say("the picture of " + maze + " is " + PictureTarget(options_, robots_, r, picture) +
          ", as an earlier maze is named " + name.stem().string());
    }
    if (!result.picture.ok) Fail("cannot save " + result.picture.error);
  }

  void Fail(const std::string& message) {
    Say(message);
    status_ = Worse(status_, EXIT_FAILED);
  }

  void Say(const std::string& message) {
    out_.flush();
    progress_.Wipe();
    err_ << "kestrune-sim: " << message << '\n';
  }

  const BatchOptions& options_;
  const Robots& robots_;
  const std::vector<std::string>& pictures_;
  std::ostream& out_;
  std::ostream& err_;
  Progress progress_;
  ExitStatus status_ = EXIT_COMPLETED;
  std::map<std::string, std::string> last_saved_;  // a shared map: the maze it holds
};

// Whether a maze of the batch is a file that the batch saves a map to. A
// maze's map goes to DIR/NAME.wei, so only a .wei maze can be one, and only
// the map of that same NAME. When a path cannot be resolved the answer is
// yes, the safe side.
bool ReadsASavedMap(const BatchOptions& options, const Robots& robots) {
  namespace fs = std::filesystem;
  if (options.weights_dir.empty()) return false;
  for (const std::string& maze : options.mazes) {
    if (fs::path(maze).extension() != ".wei") continue;
    std::error_code error;
    const fs::path read = fs::weakly_canonical(maze, error);
    if (error) return true;
    for (std::size_t r = 0; r < robots.list.size(); ++r) {
      const fs::path saved =
          fs::weakly_canonical(WeightsTarget(robots.Dir(options.weights_dir, r), maze), error);
      if (error || read == saved) return true;
    }
  }
  return false;
}

}  // namespace

unsigned AvailableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

std::vector<std::string> RobotFolders(const std::vector<BatchRobot>& robots) {
  std::vector<std::string> folders;
  std::set<std::string> taken;
  for (const BatchRobot& robot : robots) {
    const std::string& name = robot.name;
    std::string safe = name.empty() || name.front() == '.' ? "_" : "";
    for (const char c : name) {
      const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
      safe += kept ? c : '_';
    }
    std::string folder = safe;
    for (int n = 2; !taken.insert(folder).second; ++n) folder = safe + "-" + std::to_string(n);
    folders.push_back(std::move(folder));
  }
  return folders;
}

std::vector<std::string> TranscriptNames(const std::vector<std::string>& mazes) {
  std::vector<std::string> names = PictureNames(mazes);
  for (std::string& name : names) name.replace(name.size() - 4, 4, ".txt");
  return names;
}

ExitStatus RunBatch(const BatchOptions& options, std::ostream& out, std::ostream& err) {
  const Robots robots(options);
  const std::size_t per_maze = robots.list.size();
  const std::size_t count = options.mazes.size() * per_maze;
  const auto maze_of = [&](std::size_t i) -> const std::string& {
    return options.mazes[i / per_maze];
  };

  // Maps that no other run writes can be saved by the workers; a shared
  // file is written in argument order so that the last maze's map stays.
  std::vector<std::string> worker_targets(count);
  if (!options.weights_dir.empty()) {
    std::map<std::string, std::size_t> writers;
    std::vector<std::string> targets(count);
    for (std::size_t i = 0; i < count; ++i) {
      targets[i] = WeightsTarget(robots.Dir(options.weights_dir, i % per_maze), maze_of(i));
      ++writers[targets[i]];
    }
    for (std::size_t i = 0; i < count; ++i) {
      if (writers[targets[i]] == 1) worker_targets[i] = targets[i];
    }
  }

  // Each robot's pictures have the mazes' names, in a folder of its own.
  std::vector<std::string> pictures(count);
  if (!options.pictures_dir.empty()) {
    const std::vector<std::string> names = PictureNames(options.mazes);
    for (std::size_t i = 0; i < count; ++i) pictures[i] = names[i / per_maze];
  }

  std::vector<std::string> transcripts(count);
  if (!options.transcripts_dir.empty()) {
    const std::vector<std::string> names = TranscriptNames(options.mazes);
    for (std::size_t i = 0; i < count; ++i) transcripts[i] = names[i / per_maze];
  }

  Printer printer(options, robots, pictures, out, err);
  const std::size_t threads =
      ReadsASavedMap(options, robots)
          ? 1
          : std::min<std::size_t>({std::max(options.jobs, 1u), MAX_JOBS, count});
  OrderedPool<Result> pool(count, threads);
  pool.Run(
      [&](std::size_t i, Result& result) {
        Process(options, robots, i % per_maze, maze_of(i), worker_targets[i], pictures[i],
                transcripts[i], result);
      },
      Bytes, [&](std::size_t i, Result& result) { printer.Print(i, result); });
  return printer.Status();
}

}  // namespace runner

// The runner's batch: mazes run on worker threads, results printed by the
// calling thread strictly in the order of the arguments.
#include "runner/batch.h"

#include <sched.h>  // sched_getaffinity

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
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

// A maze's record and what the worker did with it, for the printing
// thread. The line is made on the worker when its steps are in memory.
struct Result {
  RunRecord record;
  std::string json;            // the line, when the run kept its steps
  bool weights_saved = false;  // the worker saved the map already
  files::SaveResult saved;
  files::SaveResult picture;  // the picture's save, when there is one
};

std::string PictureTarget(const BatchOptions& options, const std::string& name) {
  return (std::filesystem::path(options.pictures_dir) / name).string();
}

// The part of a maze's work that does not depend on the others. A map
// whose file no other maze writes is saved here; `weights_target` is empty
// when the map must wait for its turn. Each picture has a name of its own,
// so the workers write them.
void Process(const BatchOptions& options, const std::string& maze,
             const std::string& weights_target, const std::string& picture, Result& result) {
  result.record =
      RunMaze(maze, options.max_ticks, KEPT_PATH_STEPS, options.robot ? &*options.robot : nullptr);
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
    result.picture = files::WriteWholeFile(PictureTarget(options, picture),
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
  Printer(const BatchOptions& options, const std::vector<std::string>& pictures, std::ostream& out,
          std::ostream& err)
      : options_(options),
        pictures_(pictures),
        out_(out),
        err_(err),
        progress_(err, options.mazes.size(), options.progress) {}

  void Print(std::size_t i, Result& result) {
    const std::string& maze = options_.mazes[i];
    const RunRecord& record = result.record;
    if (!record.opened) {
      // The reader's and the save's messages begin with the file's path.
      Fail("cannot read " + record.open_error);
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
      if (!options_.weights_dir.empty()) SaveMap(maze, result);
      if (!pictures_[i].empty()) TellPicture(maze, pictures_[i], result);
      TellRobotLog(maze, result);
    }
    for (MazeSink* sink : options_.sinks) {
      const std::string message = sink->Take(record);
      if (!message.empty()) Fail(message);
    }
    progress_.Done(i + 1);
  }

  ExitStatus Status() const { return status_; }

 private:
  void SaveMap(const std::string& maze, Result& result) {
    if (result.weights_saved) {
      if (!result.saved.ok) Fail("cannot save " + result.saved.error);
      return;
    }
    // A file that several mazes write, in their order.
    const std::string target = WeightsTarget(options_.weights_dir, maze);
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

  // The program's standard error, each line after the maze's name.
  void TellRobotLog(const std::string& maze, const Result& result) {
    const RunRecord& record = result.record;
    if (record.robot_log.empty() && record.robot_log_left_out == 0) return;
    out_.flush();
    progress_.Wipe();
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
      err_ << maze << ": [" << left_out
           << " bytes of the robot's standard error left out before what follows]\n";
    }
    while (!log.empty()) {
      const std::size_t end = log.find('\n');
      err_ << maze << ": " << log.substr(0, end) << '\n';
      log.remove_prefix(end == std::string_view::npos ? log.size() : end + 1);
    }
  }

  void TellPicture(const std::string& maze, const std::string& picture, const Result& result) {
    const std::filesystem::path name(maze);
    if (picture != std::filesystem::path(name.filename()).replace_extension(".svg").string()) {
      Say("the picture of " + maze + " is " + PictureTarget(options_, picture) +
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
bool ReadsASavedMap(const BatchOptions& options) {
  namespace fs = std::filesystem;
  if (options.weights_dir.empty()) return false;
  for (const std::string& maze : options.mazes) {
    if (fs::path(maze).extension() != ".wei") continue;
    std::error_code error;
    const fs::path read = fs::weakly_canonical(maze, error);
    if (error) return true;
    const fs::path saved = fs::weakly_canonical(WeightsTarget(options.weights_dir, maze), error);
    if (error || read == saved) return true;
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

ExitStatus RunBatch(const BatchOptions& options, std::ostream& out, std::ostream& err) {
  const std::size_t count = options.mazes.size();

  // Maps that no other maze writes can be saved by the workers; a shared
  // file is written in argument order so that the last maze's map stays.
  std::vector<std::string> worker_targets(count);
  if (!options.weights_dir.empty()) {
    std::map<std::string, std::size_t> writers;
    for (const std::string& maze : options.mazes)
      ++writers[WeightsTarget(options.weights_dir, maze)];
    for (std::size_t i = 0; i < count; ++i) {
      const std::string target = WeightsTarget(options.weights_dir, options.mazes[i]);
      if (writers[target] == 1) worker_targets[i] = target;
    }
  }

  std::vector<std::string> pictures(count);
  if (!options.pictures_dir.empty()) pictures = PictureNames(options.mazes);

  Printer printer(options, pictures, out, err);
  const std::size_t threads =
      ReadsASavedMap(options)
          ? 1
          : std::min<std::size_t>({std::max(options.jobs, 1u), MAX_JOBS, count});
  OrderedPool<Result> pool(count, threads);
  pool.Run(
      [&](std::size_t i, Result& result) {
        Process(options, options.mazes[i], worker_targets[i], pictures[i], result);
      },
      Bytes, [&](std::size_t i, Result& result) { printer.Print(i, result); });
  return printer.Status();
}

}  // namespace runner

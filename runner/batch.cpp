// The runner's batch: mazes run on worker threads, results printed by the
// calling thread strictly in the order of the arguments.
#include "runner/batch.h"

#include <sched.h>  // sched_getaffinity

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "files/weights_file.h"
#include "runner/picture.h"
#include "runner/progress.h"

namespace runner {
namespace {

// The most that the results done and not yet printed may hold, beyond the
// one chunk the printing thread waits for.
constexpr std::size_t WAITING_BYTES = 64 << 20;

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
  files::SaveResult picture;   // the picture's save, when there is one
  std::exception_ptr failure;  // what the worker threw, for the caller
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
  result.failure = nullptr;
  if (!record.opened) return;
  if (!picture.empty()) {
    result.picture = files::WriteWholeFile(PictureTarget(options, picture),
                                           MazePicture(record, options.pictures_map));
  }
  if (record.steps.Kept()) FormatRunJson(result.json, record);
  if (!weights_target.empty()) {
    result.saved = files::SaveWeightsFile(record.model.WeightGrid, weights_target);
    result.weights_saved = true;
  }
}

// Roughly what a result holds, for the bound on those waiting.
std::size_t Bytes(const Result& result) {
  return sizeof result + result.json.capacity() + result.record.robot_log.capacity() +
         result.record.steps.Bytes();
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
    result.saved = files::SaveWeightsFile(result.record.model.WeightGrid, target);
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
      // The kept part begins where the bound fell, most likely within a line.
      const std::size_t cut = std::min(log.size(), log.find('\n') + 1);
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
  if (threads <= 1) {
    Result result;
    for (std::size_t i = 0; i < count; ++i) {
      Process(options, options.mazes[i], worker_targets[i], pictures[i], result);
      printer.Print(i, result);
    }
  } else {
    // The mazes go out in chunks of consecutive ones, so that a worker takes
    // the lock and wakes the printing thread once per chunk, not per maze.
    // Workers may run ahead of the printing by at most `window` chunks and
    // WAITING_BYTES of results, so that those waiting to be printed stay
    // bounded whatever the count. The window is wide because a worker that
    // loses its processor for a while, to another program or to the host of
    // a virtual machine, holds up the printing of its chunk, and the others
    // go on only as far as the window lets them.
    const std::size_t chunk = std::clamp<std::size_t>(count / (threads * 16), 1, 16);
    const std::size_t chunks = (count + chunk - 1) / chunk;
    const std::size_t window = 32 * threads;
    // A finished chunk's results; vectors are swapped in and out, never the
    // results themselves moved, and each keeps its capacity for the next.
    struct Slot {
      bool ready = false;
      std::vector<Result> results;
      std::size_t bytes = 0;
    };
    std::vector<Slot> slots(window);
    std::mutex mutex;
    std::condition_variable result_ready;  // the printing thread waits here
    std::condition_variable slot_free;     // the workers wait here
    std::size_t next = 0;                  // the next chunk to hand out
    std::size_t printed = 0;               // chunks taken by the printing thread
    std::size_t waiting_bytes = 0;         // of the chunks done and not yet taken
    bool stop = false;

    const auto work = [&] {
      std::vector<Result> results;
      for (;;) {
        std::size_t c = 0;
        {
          std::unique_lock lock(mutex);
          // The chunk the printing thread waits for goes out whatever the
          // bytes waiting.
          slot_free.wait(lock, [&] {
            return stop || next >= chunks ||
                   (next < printed + window && (waiting_bytes < WAITING_BYTES || next == printed));
          });
          if (stop || next >= chunks) return;
          c = next++;
        }
        const std::size_t first = c * chunk;
        const std::size_t last = std::min(count, first + chunk);
        results.resize(last - first);
        for (std::size_t i = first; i < last; ++i) {
          Result& result = results[i - first];
          try {
            Process(options, options.mazes[i], worker_targets[i], pictures[i], result);
          } catch (...) {
            result = Result();
            result.failure = std::current_exception();
          }
        }
        std::size_t bytes = 0;
        for (const Result& result : results) bytes += Bytes(result);
        bool wanted = false;
        {
          const std::lock_guard lock(mutex);
          Slot& slot = slots[c % window];
          slot.results.swap(results);
          slot.bytes = bytes;
          waiting_bytes += bytes;
          slot.ready = true;
          wanted = c == printed;
        }
        // Only the chunk the printing thread waits for is worth a wake-up.
        if (wanted) result_ready.notify_one();
      }
    };

    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (std::size_t t = 0; t < threads; ++t) pool.emplace_back(work);
    const auto finish = [&] {
      {
        const std::lock_guard lock(mutex);
        stop = true;
      }
      slot_free.notify_all();
      for (std::thread& thread : pool) thread.join();
    };

    try {
      std::vector<Result> results;
      for (std::size_t c = 0; c < chunks; ++c) {
        {
          std::unique_lock lock(mutex);
          Slot& slot = slots[c % window];
          result_ready.wait(lock, [&] { return slot.ready; });
          slot.results.swap(results);
          slot.ready = false;
          waiting_bytes -= slot.bytes;
          printed = c + 1;
        }
        slot_free.notify_one();
        for (std::size_t k = 0; k < results.size(); ++k) {
          Result& result = results[k];
          if (result.failure) std::rethrow_exception(result.failure);
          const std::size_t i = c * chunk + k;
          printer.Print(i, result);
        }
      }
    } catch (...) {
      finish();
      throw;
    }
    finish();
  }

  return printer.Status();
}

}  // namespace runner

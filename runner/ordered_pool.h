// Work on many threads, results taken on the calling thread strictly in the
// order of the work: the runner's batch, whose lines must come out in the
// order of the files whatever the number of jobs.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace runner {

// Items go out in chunks of consecutive ones, so that a worker takes the
// lock and wakes the taking thread once per chunk, not per item. Workers
// may run ahead of the taking by at most a window of chunks and a number of
// bytes of results, so that those waiting stay bounded whatever the count.
// The window is wide because a worker that loses its processor for a while,
// to another program or to the host of a virtual machine, holds up the
// taking of its chunk, and the others go on only as far as the window lets
// them.
struct PoolLimits {
  std::size_t chunks_per_thread = 16;                 // at least this many chunks a thread...
  std::size_t most_in_chunk = 16;                     // ...of at most this many items
  std::size_t window_per_thread = 32;                 // chunks done ahead of the taking, per thread
  std::size_t waiting_bytes = std::size_t{64} << 20;  // results done and not yet taken
};

template <typename Result>
class OrderedPool {
 public:
  // Makes result `i` (0 <= i < count) on a worker, into a result that may
  // hold an earlier item's; what it throws is thrown by Run at i's turn.
  using Work = std::function<void(std::size_t i, Result& result)>;
  // Roughly the bytes a result holds.
  using Size = std::function<std::size_t(const Result& result)>;
  // Takes result `i` on the calling thread, in order.
  using Take = std::function<void(std::size_t i, Result& result)>;

  OrderedPool(std::size_t count, std::size_t threads, PoolLimits limits = {})
      : count_(count),
        threads_(std::max<std::size_t>(threads, 1)),
        chunk_(std::clamp<std::size_t>(count / (threads_ * limits.chunks_per_thread), 1,
                                       limits.most_in_chunk)),
        chunks_((count + chunk_ - 1) / chunk_),
        window_(limits.window_per_thread * threads_),
        waiting_limit_(limits.waiting_bytes) {}

  // Runs every item and takes every result, or stops at the first exception
  // of a worker's item or of `take`, which it throws once the workers are
  // gone.
  void Run(const Work& work, const Size& size, const Take& take) {
    if (threads_ <= 1) {
      Result result;
      for (std::size_t i = 0; i < count_; ++i) {
        work(i, result);
        take(i, result);
      }
      return;
    }
    slots_.assign(window_, Slot());
    // The calling thread works too while the chunk it is to take is not
    // done, so that `threads` threads in all compete for the processors.
    spare_.assign(threads_, {});
    std::vector<std::thread> pool;
    pool.reserve(threads_ - 1);
    for (std::size_t t = 0; t + 1 < threads_; ++t) {
      pool.emplace_back([&, t] { Worker(t, work, size); });
    }
    try {
      TakeAll(work, size, take);
    } catch (...) {
      Finish(pool);
      throw;
    }
    Finish(pool);
  }

 private:
  // A finished chunk's results; vectors are moved in and out, never the
  // results themselves, and each keeps its capacity for the next. Once
  // taken, a chunk's vector goes back to the thread that filled it: what
  // its results hold was allocated on that thread, and reused or freed
  // there it stays in that thread's heap instead of being freed into
  // another's, where every free would contend for that heap's lock.
  struct Slot {
    bool ready = false;
    std::size_t worker = 0;
    std::vector<Result> results;
    std::vector<std::exception_ptr> failures;
    std::size_t bytes = 0;
  };

  // A chunk's work on one thread, in the vectors it fills.
  struct Filling {
    std::size_t w = 0;  // the thread's number, for its spare vectors
    std::vector<Result> results;
    std::vector<std::exception_ptr> failures;
  };

  // Whether a chunk may go out now; the chunk the taking thread waits for
  // goes out whatever the bytes waiting.
  bool MayHandOut() const {
    return next_ < chunks_ && next_ < taken_ + window_ &&
           (waiting_ < waiting_limit_ || next_ == taken_);
  }

  // The next chunk, with a vector the thread filled before when there is
  // one; the lock is held.
  std::size_t HandOut(Filling& filling) {
    std::vector<std::vector<Result>>& spare = spare_[filling.w];
    if (!spare.empty()) {
      filling.results = std::move(spare.back());
      spare.pop_back();
    }
    return next_++;
  }

  // Makes chunk `c`'s results without the lock, then puts them in its slot
  // with it; true when it is the chunk the taking thread waits for.
  bool Fill(std::size_t c, Filling& filling, const Work& work, const Size& size) {
    const std::size_t first = c * chunk_;
    const std::size_t last = std::min(count_, first + chunk_);
    filling.results.resize(last - first);
    filling.failures.assign(last - first, nullptr);
    std::size_t bytes = 0;
    for (std::size_t i = first; i < last; ++i) {
      try {
        work(i, filling.results[i - first]);
        bytes += size(filling.results[i - first]);
      } catch (...) {
        filling.failures[i - first] = std::current_exception();
      }
    }
    const std::lock_guard lock(mutex_);
    Slot& slot = slots_[c % window_];
    slot.worker = filling.w;
    slot.results = std::move(filling.results);
    filling.results.clear();
    slot.failures.swap(filling.failures);
    slot.bytes = bytes;
    waiting_ += bytes;
    slot.ready = true;
    return c == taken_;
  }

  void Worker(std::size_t w, const Work& work, const Size& size) {
    Filling filling{w, {}, {}};
    for (;;) {
      std::size_t c = 0;
      {
        std::unique_lock lock(mutex_);
        slot_free_.wait(lock, [&] { return stop_ || next_ >= chunks_ || MayHandOut(); });
        if (stop_ || next_ >= chunks_) return;
        c = HandOut(filling);
      }
      // Only the chunk the taking thread waits for is worth a wake-up.
      if (Fill(c, filling, work, size)) result_ready_.notify_one();
    }
  }

  void TakeAll(const Work& work, const Size& size, const Take& take) {
    Filling filling{threads_ - 1, {}, {}};
    std::vector<Result> results;
    std::vector<std::exception_ptr> failures;
    std::size_t worker = 0;
    for (std::size_t c = 0; c < chunks_; ++c) {
      {
        std::unique_lock lock(mutex_);
        if (c != 0) spare_[worker].push_back(std::move(results));
        Slot& slot = slots_[c % window_];
        while (!slot.ready) {
          if (!MayHandOut()) {
            result_ready_.wait(lock);
            continue;
          }
          const std::size_t own = HandOut(filling);
          lock.unlock();
          Fill(own, filling, work, size);
          lock.lock();
        }
        worker = slot.worker;
        results = std::move(slot.results);
        slot.results.clear();
        slot.failures.swap(failures);
        slot.ready = false;
        waiting_ -= slot.bytes;
        taken_ = c + 1;
      }
      slot_free_.notify_one();
      for (std::size_t k = 0; k < results.size(); ++k) {
        if (failures[k]) std::rethrow_exception(failures[k]);
        take(c * chunk_ + k, results[k]);
      }
    }
  }

  void Finish(std::vector<std::thread>& pool) {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    slot_free_.notify_all();
    for (std::thread& thread : pool) thread.join();
  }

  const std::size_t count_;
  const std::size_t threads_;
  const std::size_t chunk_;   // items in a chunk
  const std::size_t chunks_;  // chunks in all
  const std::size_t window_;  // chunks a worker may run ahead of the taking
  const std::size_t waiting_limit_;

  std::vector<Slot> slots_;
  std::vector<std::vector<std::vector<Result>>> spare_;  // each worker's taken vectors
  std::mutex mutex_;
  std::condition_variable result_ready_;  // the taking thread waits here
  std::condition_variable slot_free_;     // the workers wait here
  std::size_t next_ = 0;                  // the next chunk to hand out
  std::size_t taken_ = 0;                 // chunks taken by the taking thread
  std::size_t waiting_ = 0;               // bytes of the chunks done and not yet taken
  bool stop_ = false;
};

}  // namespace runner

// The one line a long batch keeps redrawn on a terminal: mazes done of all,
// mazes a second, time left.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>

namespace runner {

class Progress {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // Draws on `err` when `shown`, else never. The line first appears once the
  // batch has run for SHOW_AFTER, and is redrawn at most every REDRAW.
  Progress(std::ostream& err, std::size_t total, bool shown,
           Clock now = std::chrono::steady_clock::now);
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  ~Progress();

  static constexpr std::chrono::milliseconds SHOW_AFTER{1000};
  static constexpr std::chrono::milliseconds REDRAW{250};

  // `done` mazes of the total are done.
  void Done(std::size_t done);
  // Takes the line off the terminal, so that another can be written there;
  // the next Done draws it again.
  void Wipe();

  // "kestrune-sim: 1200 of 10000 mazes, 400 a second, 0:22 left".
  static std::string Line(std::size_t done, std::size_t total, double seconds);

 private:
  std::ostream& err_;
  const std::size_t total_;
  const bool shown_;
  const Clock now_;
  const std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point drawn_at_{};
  std::size_t drawn_width_ = 0;  // 0: nothing on the terminal
};

}  // namespace runner

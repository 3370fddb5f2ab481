// The progress line, drawn with a carriage return and wiped with blanks, which
// every terminal understands.
#include "runner/progress.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace runner {

Progress::Progress(std::ostream& err, std::size_t total, bool shown, Clock now)
    : err_(err), total_(total), shown_(shown), now_(std::move(now)), start_(now_()) {}

Progress::~Progress() { Wipe(); }

std::string Progress::Line(std::size_t done, std::size_t total, double seconds) {
  std::string line =
      "kestrune-sim: " + std::to_string(done) + " of " + std::to_string(total) + " mazes";
  if (done == 0 || seconds <= 0) return line;
  const double rate = static_cast<double>(done) / seconds;
  line += ", " + std::to_string(std::llround(rate)) + " a second";
  const long long left = std::llround(static_cast<double>(total - done) / rate);
  char time[32];
  if (left >= 3600) {
    std::snprintf(time, sizeof time, "%lld:%02lld:%02lld", left / 3600, left / 60 % 60, left % 60);
  } else {
    std::snprintf(time, sizeof time, "%lld:%02lld", left / 60, left % 60);
  }
  return line + ", " + time + " left";
}

void Progress::Done(std::size_t done) {
  if (!shown_) return;
  const auto now = now_();
  if (now - start_ < SHOW_AFTER) return;
  if (drawn_width_ != 0 && now - drawn_at_ < REDRAW) return;
  const std::string line = Line(done, total_, std::chrono::duration<double>(now - start_).count());
  // Blanks over what is left of a longer line before it.
  const std::size_t blanks = drawn_width_ > line.size() ? drawn_width_ - line.size() : 0;
  err_ << '\r' << line << std::string(blanks, ' ') << std::flush;
  drawn_width_ = line.size() + blanks;
  drawn_at_ = now;
}

void Progress::Wipe() {
  if (drawn_width_ == 0) return;
  err_ << '\r' << std::string(drawn_width_, ' ') << '\r' << std::flush;
  drawn_width_ = 0;
}

}  // namespace runner

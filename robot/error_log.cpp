// The robot's standard error, trimmed from the front as it grows.
#include "robot/error_log.h"

namespace robot {

void ErrorLog::Append(std::string_view bytes) {
  text_.append(bytes);
  if (text_.size() > 2 * KEPT_BYTES) {
    const std::size_t drop = text_.size() - KEPT_BYTES;
    text_.erase(0, drop);
    trimmed_ += drop;
  }
}

std::string_view ErrorLog::Kept() const {
  std::string_view kept = text_;
  if (kept.size() > KEPT_BYTES) kept.remove_prefix(kept.size() - KEPT_BYTES);
  return kept;
}

std::uint64_t ErrorLog::LeftOut() const {
  return trimmed_ + (text_.size() > KEPT_BYTES ? text_.size() - KEPT_BYTES : 0);
}

}  // namespace robot

// What is kept of a robot's standard error: its last bytes, and a count of
// the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace robot {

// The robot's standard error as it is kept: the last KEPT_BYTES bytes, and
// how many bytes before them were left out.
class ErrorLog {
 public:
  static constexpr std::size_t KEPT_BYTES = 64 * 1024;

  void Append(std::string_view bytes);
  std::string_view Kept() const;
  std::uint64_t LeftOut() const;

 private:
  std::string text_;           // up to twice KEPT_BYTES, so that trimming is rare
  std::uint64_t trimmed_ = 0;  // bytes dropped from the front of text_
};

}  // namespace robot

// The one reading of UTF-8 for the whole program: the robot protocol's
// escapes, the runner's JSON and its pictures and pages all decide by it
// which bytes are text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace core {

struct Utf8Char {
  std::uint32_t code = 0;
  std::size_t length = 0;  // bytes taken; 0 when the bytes are not a character
};

// The character encoded at text[at] (at < text.size()), by the rules of
// RFC 3629: no stray continuation byte, no overlong form, no surrogate,
// nothing above U+10FFFF and no sequence cut short.
Utf8Char DecodeUtf8(std::string_view text, std::size_t at);

}  // namespace core

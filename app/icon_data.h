// The bytes of res/kestrune.ico, embedded at build time.
#pragma once

#include <cstddef>

namespace app {

extern const unsigned char kKestruneIco[];
extern const std::size_t kKestruneIcoSize;

}  // namespace app

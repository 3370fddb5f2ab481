// What the fuzz targets check their code under test with: the check that
// ends a run, and the marks around the code that checks results instead of
// producing them.
#pragma once

#include <cstdlib>

namespace fuzz {

// A broken invariant ends the run, so that the fuzzer keeps the input.
inline void Check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

}  // namespace fuzz

// Functions declared between FUZZ_ORACLE_BEGIN and FUZZ_ORACLE_END check
// what the code under test did. The fuzzer steers by the coverage and the
// comparisons of the code it runs; an oracle's own branches would only
// mislead it, and tracing them is most of the cost of an input (a check of
// all 256 cells after every tick is hundreds of traced comparisons). So they
// are built without coverage, and out of line, so that inlining them into a
// traced caller cannot trace them again. The code under test they call is
// in the libraries and keeps its coverage.
#if defined(__clang__)
// clang-format off
#define FUZZ_ORACLE_BEGIN \
  _Pragma("clang attribute push(__attribute__((no_sanitize(\"coverage\"))), apply_to = function)") \
  _Pragma("clang attribute push(__attribute__((noinline)), apply_to = function)")
#define FUZZ_ORACLE_END _Pragma("clang attribute pop") _Pragma("clang attribute pop")
// clang-format on
#else
#define FUZZ_ORACLE_BEGIN
#define FUZZ_ORACLE_END
#endif

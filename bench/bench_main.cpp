// main() of the benchmarks: the drawing benchmarks need a Qt application, on
// the offscreen platform unless another was chosen. A seam that fails here
// (a box nobody answers) keeps the seams' default: the message on standard
// error, then abort.
#include <benchmark/benchmark.h>

#include <stdlib.h>  // setenv

#include <cstdlib>

#include "platform/testing/probe.h"

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  platform::seams::ScopedApplication app(argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

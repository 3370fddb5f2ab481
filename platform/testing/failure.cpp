// The failure hook of the test seams.
#include "platform/testing/failure.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace platform::seams {
namespace {

FailureHandler& Handler() {
  static FailureHandler handler;
  return handler;
}

}  // namespace

void SetFailureHandler(FailureHandler handler) { Handler() = std::move(handler); }

void ReportFailure(const std::string& message) {
  if (const FailureHandler& handler = Handler()) {
    handler(message);
    return;
  }
  std::fprintf(stderr, "test seam failure: %s\n", message.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace platform::seams

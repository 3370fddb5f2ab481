// The settings seam: the configuration folder through the environment.
#include "platform/testing/settings.h"

#include <cstdlib>

#include "platform/private/window.h"

namespace platform::seams {
namespace {
constexpr const char* kConfigHome = "XDG_CONFIG_HOME";
}  // namespace

ScopedConfigFolder::ScopedConfigFolder(const std::string& folder) {
  const char* previous = std::getenv(kConfigHome);
  had_ = previous != nullptr;
  if (had_) previous_ = previous;
  ::setenv(kConfigHome, folder.c_str(), 1);
}

ScopedConfigFolder::~ScopedConfigFolder() {
  if (had_) {
    ::setenv(kConfigHome, previous_.c_str(), 1);
  } else {
    ::unsetenv(kConfigHome);
  }
}

std::string ProfileFile(const CWinApp& app) { return platform::ProfileFileOf(app); }

}  // namespace platform::seams

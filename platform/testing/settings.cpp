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
  m_had = previous != nullptr;
  if (m_had) m_previous = previous;
  ::setenv(kConfigHome, folder.c_str(), 1);
}

ScopedConfigFolder::~ScopedConfigFolder() {
  if (m_had) {
    ::setenv(kConfigHome, m_previous.c_str(), 1);
  } else {
    ::unsetenv(kConfigHome);
  }
}

std::string ProfileFile(const CWinApp& app) { return platform::ProfileFileOf(app); }

}  // namespace platform::seams

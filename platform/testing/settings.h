// Test seam: where the application's settings are kept, and a configuration
// folder of the test's own. Holds no Qt.
#pragma once

#include <string>

#include "platform/winapp.h"

namespace platform::seams {

// The user's configuration folder ($XDG_CONFIG_HOME) is `folder` while the
// object lives; the one before comes back afterwards.
class ScopedConfigFolder {
 public:
  explicit ScopedConfigFolder(const std::string& folder);
  ~ScopedConfigFolder();
  ScopedConfigFolder(const ScopedConfigFolder&) = delete;
  ScopedConfigFolder& operator=(const ScopedConfigFolder&) = delete;

 private:
  bool m_had;
  std::string m_previous;
};

// The file the profile calls of `app` read and write now.
std::string ProfileFile(const CWinApp& app);

}  // namespace platform::seams

// Making written data durable: the operating-system calls that the standard
// library lacks for a save that must survive a crash or a power cut.
#include "files/file_sync.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace files {

namespace {

std::error_code LastError() { return {errno, std::generic_category()}; }

// Opens `path` read-only with `flags` added, fsyncs it and closes it.
std::error_code SyncPath(const std::string& path, int flags, bool folder) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
  if (fd < 0) {
    return LastError();
  }
  std::error_code result;
  if (::fsync(fd) != 0 && !(folder && errno == EINVAL)) {
    result = LastError();
  }
  if (::close(fd) != 0 && !result) {
    result = LastError();
  }
  return result;
}

}  // namespace

std::error_code SyncFile(int fd) noexcept {
  if (::fsync(fd) != 0) {
    return LastError();
  }
  return {};
}

std::error_code SyncFolder(const std::string& path) noexcept {
  return SyncPath(path, O_DIRECTORY, true);
}

}  // namespace files

// The fuzz targets' input file: a file in memory, made once per process,
// refilled for every input and opened by its /proc/self/fd name, so that
// the code under test opens and reads it as it opens any file by path.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <string>

#include <sys/mman.h>  // memfd_create
#include <unistd.h>

namespace fuzz {

class MemoryFile {
 public:
  MemoryFile() : fd_(::memfd_create("kestrune-fuzz-input", MFD_CLOEXEC)) {
    if (fd_ < 0) {
      std::abort();
    }
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  ~MemoryFile() { ::close(fd_); }

  // Makes the file hold exactly `size` bytes from `data`.
  void Fill(const void* data, std::size_t size) {
    if (::ftruncate(fd_, 0) != 0) {
      std::abort();
    }
    const char* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
      const ssize_t written = ::pwrite(fd_, bytes + done, size - done, static_cast<off_t>(done));
      if (written <= 0) {
        std::abort();
      }
      done += static_cast<std::size_t>(written);
    }
  }

  const std::string& path() const { return path_; }

 private:
  int fd_;
  std::string path_;
};

// The one input file of the process.
inline MemoryFile& Input() {
  static MemoryFile file;
  return file;
}

}  // namespace fuzz

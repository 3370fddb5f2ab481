// Files written whole or not at all: a new file, then a rename.
#include "runner/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "files/file_sync.h"

namespace runner {
namespace {

files::SaveResult Failed(const std::string& path, int error) {
  return {false, path + ": " + std::generic_category().message(error)};
}

std::string FolderOf(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

}  // namespace

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

files::SaveResult OutputFile::Create(const std::string& path) {
  static std::atomic<unsigned long> made{0};
  Discard();
  path_ = path;
  error_ = 0;
  const std::string name = std::filesystem::path(path).filename().string();
  // A name near the file system's limit of 255 bytes leaves no room for the
  // decoration, so it gets a short one.
  const std::string base = name.size() <= 200 ? name : std::string("kestrune");
  const std::string prefix = (std::filesystem::path(FolderOf(path)) / ("." + base + ".")).string() +
                             std::to_string(::getpid()) + "-";
  for (;;) {
    // A name left by a process of the same number that was cut short is
    // passed over; O_EXCL never reuses or follows an existing name.
    const std::string candidate = prefix + std::to_string(made++) + ".tmp";
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      fd_ = fd;
      temporary_ = candidate;
      return {true, {}};
    }
    if (errno != EEXIST) return Failed(path, errno);
  }
}

void OutputFile::Write(std::string_view bytes) {
  while (error_ == 0 && fd_ >= 0 && !bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno != EINTR) error_ = errno;
      continue;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

files::SaveResult OutputFile::Commit(bool sync) {
  if (fd_ < 0) return Failed(path_, EBADF);
  int error = error_;
  if (error == 0 && sync) {
    if (const std::error_code synced = files::SyncFile(fd_)) error = synced.value();
  }
  if (::close(fd_) != 0 && error == 0) error = errno;
  fd_ = -1;
  if (error == 0 && ::rename(temporary_.c_str(), path_.c_str()) != 0) error = errno;
  if (error != 0) {
    Discard();
    return Failed(path_, error);
  }
  temporary_.clear();
  if (sync) {
    if (const std::error_code synced = files::SyncFolder(FolderOf(path_))) {
      return {false, path_ + ": written, but its folder could not be synced: " + synced.message()};
    }
  }
  return {true, {}};
}

files::SaveResult WriteWholeFile(const std::string& path, std::string_view bytes) {
  OutputFile file;
  files::SaveResult created = file.Create(path);
  if (!created.ok) return created;
  file.Write(bytes);
  return file.Commit(false);
}

}  // namespace runner

// Saving a file so that a failure never destroys the file it replaces and
// never goes unreported.
#include "files/safe_save.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/file_sync.h"

namespace files {

namespace fs = std::filesystem;

namespace {

// The kernel's own limit on a chain of links.
constexpr int kMaxLinkHops = 40;
constexpr int kMaxNameAttempts = 100;

SaveResult Failure(const std::string& path, const std::error_code& error) {
  return {false, path + ": " + error.message()};
}

// errno after a failed stream operation; the stream may fail without one.
std::error_code StreamError() { return {errno != 0 ? errno : EIO, std::generic_category()}; }

// Follows `target` through symbolic links to the path they finally name.
std::error_code ResolveLinks(fs::path& target) {
  for (int hops = 0; hops <= kMaxLinkHops; ++hops) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(target, error);
    if (status.type() == fs::file_type::not_found) {
      return {};
    }
    if (error) {
      return error;
    }
    if (status.type() != fs::file_type::symlink) {
      return {};
    }
    const fs::path next = fs::read_symlink(target, error);
    if (error) {
      return error;
    }
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return std::make_error_code(std::errc::too_many_symbolic_link_levels);
}

std::error_code LastError() { return {errno, std::generic_category()}; }

TemporaryCreatedSeam& TemporaryCreated() {
  static TemporaryCreatedSeam seam;
  return seam;
}

// The whole content, made in memory by the caller's rows.
std::string Content(const std::function<void(csv::ofstream&)>& write_content) {
  csv::ofstream writer;
  write_content(writer);
  return writer.contents();
}

// Writes every byte of `bytes` to `fd`, going on after a partial write.
std::error_code WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

// A device or a pipe: opened by its name, which is all it has, and written.
std::error_code WriteSpecialFile(const std::string& name, const std::string& bytes) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    return LastError();
  }
  std::error_code error = WriteAll(fd, bytes);
  if (::close(fd) != 0 && !error) {
    error = LastError();
  }
  return error;
}

}  // namespace

ReplacingFile::~ReplacingFile() { Discard(); }

std::string ReplacingFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  std::string why;
  if (!temporary_.empty() && ::unlink(temporary_.c_str()) != 0 && errno != ENOENT) {
    why = "; the unfinished copy " + temporary_ + " could not be removed: " + LastError().message();
  }
  temporary_.clear();
  return why;
}

SaveResult ReplacingFile::Fail(const std::string& error) { return {false, error + Discard()}; }

SaveResult ReplacingFile::Abandon(SaveResult failure) {
  failure.error += Discard();
  return failure;
}

SaveResult ReplacingFile::Create(const std::string& path, const std::string& shown_as) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  Discard();
  path_ = path;
  shown_ = shown_as.empty() ? path : shown_as;
  error_ = 0;
  const fs::path target(path);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // A name near the file system's limit of 255 bytes leaves no room for the
  // decoration, so such a target gets a short temporary name.
  const std::string name = target.filename().string();
  const std::string base = name.size() <= 240 ? name : "kestrune";
  std::mt19937 engine{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    std::string candidate_name = "." + base + ".";
    for (int i = 0; i < 6; ++i) candidate_name += kLetters[pick(engine)];
    candidate_name += ".tmp";
    const std::string candidate = (folder / candidate_name).string();
    // O_EXCL: fails when the name exists, even as a link, so no other file
    // is ever reused or followed.
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      fd_ = fd;
      temporary_ = candidate;
      if (TemporaryCreated()) TemporaryCreated()(temporary_);
      return {true, {}};
    }
    if (errno != EEXIST) return Failure(shown_, LastError());
  }
  return Failure(shown_, std::make_error_code(std::errc::file_exists));
}

void ReplacingFile::Write(std::string_view bytes) {
  if (error_ != 0 || fd_ < 0) return;
  if (const std::error_code error = WriteAll(fd_, bytes)) error_ = error.value();
}

SaveResult ReplacingFile::Commit(bool sync) {
  if (fd_ < 0) return Failure(shown_, std::make_error_code(std::errc::bad_file_descriptor));
  if (error_ != 0) return Fail(Failure(shown_, {error_, std::generic_category()}).error);
  if (sync) {
    if (const std::error_code error = SyncFile(fd_)) return Fail(Failure(shown_, error).error);
  }
  // The name must still be the file written: a rename of anything else
  // would put a stranger's file, or a link, in the target's place.
  struct stat written {};
  struct stat named {};
  if (::fstat(fd_, &written) != 0) return Fail(Failure(shown_, LastError()).error);
  if (::lstat(temporary_.c_str(), &named) != 0 || named.st_dev != written.st_dev ||
      named.st_ino != written.st_ino) {
    return Fail(shown_ + ": the new file " + temporary_ +
                " was replaced by another before it could be put in place");
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return Fail(Failure(shown_, LastError()).error);
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
    return Fail(Failure(shown_, LastError()).error);
  }
  temporary_.clear();
  if (sync) {
    const fs::path target(path_);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (const std::error_code error = SyncFolder(folder.string())) {
      return {false, shown_ + ": saved, but the folder " + folder.string() +
                         " could not be synced to disk: " + error.message()};
    }
  }
  return {true, {}};
}

SaveResult WriteWholeFile(const std::string& path, std::string_view bytes) {
  ReplacingFile file;
  const SaveResult created = file.Create(path);
  if (!created.ok) return created;
  file.Write(bytes);
  return file.Commit(false);
}

void SetTemporaryCreatedSeam(TemporaryCreatedSeam seam) { TemporaryCreated() = std::move(seam); }

SaveResult SaveFileSafely(const std::string& path,
                          const std::function<void(csv::ofstream&)>& write_content) {
  fs::path target(path);
  if (const std::error_code error = ResolveLinks(target)) {
    return Failure(path, error);
  }
  std::error_code error;
  const fs::file_status status = fs::status(target, error);
  const fs::file_type type = status.type();
  if (error && type != fs::file_type::not_found) {
    return Failure(path, error);
  }
  if (type == fs::file_type::directory) {
    return Failure(path, std::make_error_code(std::errc::is_a_directory));
  }
  if (type != fs::file_type::regular && type != fs::file_type::not_found) {
    // A device or a pipe cannot be replaced by a rename; it takes the bytes.
    if (const std::error_code write_error =
            WriteSpecialFile(target.string(), Content(write_content))) {
      return Failure(path, write_error);
    }
    return {true, {}};
  }

  if (type == fs::file_type::regular) {
    // A rename needs only the right to change the folder, so a file the user
    // may not write would be replaced without this check. Opened for
    // appending, the file stays as it is.
    errno = 0;
    std::FILE* writable = std::fopen(target.c_str(), "ab");
    if (writable == nullptr) {
      return Failure(path, StreamError());
    }
    std::fclose(writable);
  }

  // Writing the old file in place would destroy it on the first failure;
  // the new content goes into a new file that replaces it only when whole.
  // That file is written, given its permissions and synced through the
  // descriptor that created it, never opened again by its name, which
  // someone else may have changed meanwhile.
  const std::string content = Content(write_content);
  ReplacingFile file;
  if (const SaveResult created = file.Create(target.string(), path); !created.ok) return created;
  if (type == fs::file_type::regular &&
      ::fchmod(file.fd(), static_cast<mode_t>(status.permissions())) != 0) {
    return file.Abandon(Failure(path, LastError()));
  }
  file.Write(content);
  return file.Commit(true);
}

}  // namespace files

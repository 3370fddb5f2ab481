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
std::error_code WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    done += static_cast<std::size_t>(written);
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

// A new file that nobody else has opened, beside the target, written only
// through the descriptor that created it, and removed again unless it is
// kept.
class TemporaryFile {
 public:
  TemporaryFile() = default;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    std::error_code ignored;  // best effort while an exception unwinds
    Close(ignored);
    Discard(ignored);
  }

  // Creates ".<name>.XXXXXX.tmp" in `folder` (".kestrune.XXXXXX.tmp" for a
  // very long name), retrying names that exist.
  std::error_code Create(const fs::path& folder, const fs::path& target_name) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
      // A name near the file system's limit of 255 bytes leaves no room for
      // the decoration, so such a target gets a short temporary name.
      const std::string base =
          target_name.string().size() <= 240 ? target_name.string() : "kestrune";
      std::string name = "." + base + ".";
      for (int i = 0; i < 6; ++i) {
        name += kLetters[pick(engine)];
      }
      name += ".tmp";
      const std::string candidate = (folder / name).string();
      // O_EXCL: fails when the name exists, even as a link, so no other file
      // is ever reused or followed.
      const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) {
        fd_ = fd;
        path_ = candidate;
        return {};
      }
      if (errno != EEXIST) {
        return LastError();
      }
    }
    return std::make_error_code(std::errc::file_exists);
  }

  int fd() const { return fd_; }
  // Empty once the file has been kept or discarded, or before it exists.
  const std::string& path() const { return path_; }
  void Keep() { path_.clear(); }

  // Closes the descriptor; `error` tells why that failed (a late write error).
  void Close(std::error_code& error) {
    if (fd_ >= 0) {
      if (::close(fd_) != 0) {
        error = LastError();
      }
      fd_ = -1;
    }
  }

  // Removes the file's name; `error` tells why that failed.
  void Discard(std::error_code& error) {
    if (!path_.empty()) {
      fs::remove(path_, error);
      path_.clear();
    }
  }

 private:
  int fd_ = -1;
  std::string path_;
};

SaveResult FailAndDiscard(SaveResult result, TemporaryFile& temporary) {
  const std::string temporary_path = temporary.path();
  std::error_code ignored;
  temporary.Close(ignored);
  std::error_code removal;
  temporary.Discard(removal);
  if (removal) {
    result.error +=
        "; the unfinished copy " + temporary_path + " could not be removed: " + removal.message();
  }
  return result;
}

SaveResult FailAndDiscard(const std::string& path, const std::error_code& error,
                          TemporaryFile& temporary) {
  return FailAndDiscard(Failure(path, error), temporary);
}

}  // namespace

void SetTemporaryCreatedSeam(TemporaryCreatedSeam seam) { TemporaryCreated() = std::move(seam); }

namespace {

// The save of both entry points; `content_of` makes the bytes, before any
// file is written.
SaveResult SaveContent(const std::string& path, const std::function<std::string()>& content_of) {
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
            WriteSpecialFile(target.string(), content_of())) {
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
  const std::string content = content_of();
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  TemporaryFile temporary;
  if (const std::error_code create_error = temporary.Create(folder, target.filename())) {
    return Failure(path, create_error);
  }
  const std::string temporary_path = temporary.path();
  if (TemporaryCreated()) {
    TemporaryCreated()(temporary_path);
  }
  if (type == fs::file_type::regular &&
      ::fchmod(temporary.fd(), static_cast<mode_t>(status.permissions())) != 0) {
    return FailAndDiscard(path, LastError(), temporary);
  }
  if (const std::error_code write_error = WriteAll(temporary.fd(), content)) {
    return FailAndDiscard(path, write_error, temporary);
  }
  if (const std::error_code sync_error = SyncFile(temporary.fd())) {
    return FailAndDiscard(path, sync_error, temporary);
  }
  // The name must still be the file written: a rename of anything else
  // would put a stranger's file, or a link, in the target's place.
  struct stat written {};
  struct stat named {};
  if (::fstat(temporary.fd(), &written) != 0) {
    return FailAndDiscard(path, LastError(), temporary);
  }
  if (::lstat(temporary_path.c_str(), &named) != 0 || named.st_dev != written.st_dev ||
      named.st_ino != written.st_ino) {
    return FailAndDiscard({false, path + ": the new file " + temporary_path +
                                      " was replaced by another before it could be put in place"},
                          temporary);
  }
  std::error_code close_error;
  temporary.Close(close_error);
  if (close_error) {
    return FailAndDiscard(path, close_error, temporary);
  }
  std::error_code rename_error;
  fs::rename(temporary_path, target, rename_error);
  if (rename_error) {
    return FailAndDiscard(path, rename_error, temporary);
  }
  temporary.Keep();
  if (const std::error_code sync_error = SyncFolder(folder.string())) {
    return {false, path + ": saved, but the folder " + folder.string() +
                       " could not be synced to disk: " + sync_error.message()};
  }
  return {true, {}};
}

}  // namespace

SaveResult SaveFileSafely(const std::string& path,
                          const std::function<void(csv::ofstream&)>& write_content) {
  return SaveContent(path, [&write_content] { return Content(write_content); });
}

SaveResult SaveBytesSafely(const std::string& path, const std::string& bytes) {
  return SaveContent(path, [&bytes] { return bytes; });
}

}  // namespace files

// Saving a file so that a failure never destroys the file it replaces and
// never goes unreported.
#include "files/safe_save.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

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
std::error_code StreamError() {
  return {errno != 0 ? errno : EIO, std::generic_category()};
}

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

// Writes the file `name` through a csv::ofstream and checks the stream after
// each step, since a stream keeps a write error to itself until then.
std::error_code WriteThrough(const std::string& name,
                             const std::function<void(csv::ofstream&)>& write_content) {
  errno = 0;
  csv::ofstream writer(name.c_str());
  if (writer.fail()) {
    return StreamError();
  }
  write_content(writer);
  writer.flush();
  if (writer.fail()) {
    return StreamError();
  }
  errno = 0;
  writer.close();
  if (writer.fail()) {
    return StreamError();
  }
  return {};
}

// A new file that nobody else has opened, beside the target, removed again
// unless it is kept.
class TemporaryFile {
 public:
  TemporaryFile() = default;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    std::error_code ignored;  // best effort while an exception unwinds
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
      const std::string base = target_name.string().size() <= 240 ? target_name.string() : "kestrune";
      std::string name = "." + base + ".";
      for (int i = 0; i < 6; ++i) {
        name += kLetters[pick(engine)];
      }
      name += ".tmp";
      const std::string candidate = (folder / name).string();
      errno = 0;
      // "x": fails when the name exists, so no other file is ever reused.
      if (std::FILE* file = std::fopen(candidate.c_str(), "wbx")) {
        path_ = candidate;
        if (std::fclose(file) != 0) {
          return StreamError();
        }
        return {};
      }
      if (errno != EEXIST) {
        return StreamError();
      }
    }
    return std::make_error_code(std::errc::file_exists);
  }

  // Empty once the file has been kept or discarded, or before it exists.
  const std::string& path() const { return path_; }
  void Keep() { path_.clear(); }

  // Removes the file; `error` tells why that failed.
  void Discard(std::error_code& error) {
    if (!path_.empty()) {
      fs::remove(path_, error);
      path_.clear();
    }
  }

 private:
  std::string path_;
};

SaveResult FailAndDiscard(const std::string& path, const std::error_code& error,
                          TemporaryFile& temporary) {
  const std::string temporary_path = temporary.path();
  SaveResult result = Failure(path, error);
  std::error_code removal;
  temporary.Discard(removal);
  if (removal) {
    result.error += "; the unfinished copy " + temporary_path +
                    " could not be removed: " + removal.message();
  }
  return result;
}

}  // namespace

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
    if (const std::error_code write_error = WriteThrough(target.string(), write_content)) {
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
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  TemporaryFile temporary;
  if (const std::error_code create_error = temporary.Create(folder, target.filename())) {
    return Failure(path, create_error);
  }
  const std::string temporary_path = temporary.path();
  if (type == fs::file_type::regular) {
    fs::permissions(temporary_path, status.permissions(), fs::perm_options::replace, error);
    if (error) {
      return FailAndDiscard(path, error, temporary);
    }
  }
  if (const std::error_code write_error = WriteThrough(temporary_path, write_content)) {
    return FailAndDiscard(path, write_error, temporary);
  }
  if (const std::error_code sync_error = SyncFile(temporary_path)) {
    return FailAndDiscard(path, sync_error, temporary);
  }
  fs::rename(temporary_path, target, error);
  if (error) {
    return FailAndDiscard(path, error, temporary);
  }
  temporary.Keep();
  if (const std::error_code sync_error = SyncFolder(folder.string())) {
    return {false, path + ": saved, but the folder " + folder.string() +
                       " could not be synced to disk: " + sync_error.message()};
  }
  return {true, {}};
}

}  // namespace files

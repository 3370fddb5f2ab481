// Saving a file so that a failure never destroys the file it replaces and
// never goes unreported.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "csv/ofstream.h"

namespace files {

// The outcome of a save: on failure, `error` says in words what went wrong,
// with the path, e.g. "/home/a/b.maze: No such file or directory".
struct SaveResult {
  bool ok = false;
  std::string error;
};

// Writes `path` with what `write_content` inserts into a writer in memory,
// which runs before any file is written; its exceptions (lack of memory)
// propagate and leave every file as it was.
//
// A regular file, or one that does not exist yet, is written as a new file
// beside it, synced and renamed over it: a failure at any point leaves the
// old file as it was and no new file behind. The old file's permissions are kept (a
// new file gets the usual ones); symbolic links are followed, to a file that
// may not exist yet, and stay as they are. A device, a pipe or another
// special file is written in place; a folder is refused.
//
// Fails (ok false) when a link cannot be followed, the user may not write
// the file, or the new file cannot be created, written, synced or renamed;
// and, with the new content already in place, when the folder cannot be
// synced after the rename, so that the content may not survive a crash.
//
// The new file is created exclusively (never under a name that exists) and
// handled through the one descriptor that created it; if its name no longer
// leads to it at the rename, the save fails and the target stays as it was.
SaveResult SaveFileSafely(const std::string& path,
                          const std::function<void(csv::ofstream&)>& write_content);

// A new file beside a path, written through the one descriptor that created
// it and renamed over the path only when committed; otherwise removed, so
// that a failure or a run cut short never leaves a half-written file under
// the name. The atomic step of SaveFileSafely, and on its own the writer of
// the runner's pictures and pages, which keep no old permissions and follow
// no links (a link at the path is replaced by the file).
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  ~ReplacingFile();

  // Creates ".NAME.XXXXXX.tmp" beside `path` (".kestrune.XXXXXX.tmp" for a
  // very long NAME), exclusively, readable as any new file of the user is;
  // calls the test seam below with its name. Messages name the file
  // `shown_as` (a link that led to `path`), or else `path`.
  SaveResult Create(const std::string& path, const std::string& shown_as = {});
  // Appends `bytes`; once a write has failed, the later ones do nothing and
  // Commit reports the failure.
  void Write(std::string_view bytes);
  // With `sync`, syncs the data before and the folder after the rename. Fails
  // when a write failed, or when the new file's name no longer leads to it,
  // which would put a stranger's file in the path's place.
  SaveResult Commit(bool sync);
  // Removes the new file after a failure of the caller's own, saying so in
  // `failure` when it cannot.
  SaveResult Abandon(SaveResult failure);

  int fd() const { return fd_; }
  // Empty once the file has been committed or discarded, or before it exists.
  const std::string& temporary_path() const { return temporary_; }

 private:
  // Closes and removes the new file; says why its name could not be removed.
  std::string Discard();
  SaveResult Fail(const std::string& error);

  int fd_ = -1;
  std::string path_;       // the name to replace
  std::string shown_;      // the name messages give
  std::string temporary_;  // the new file, until it is renamed or removed
  int error_ = 0;          // errno of the first failed write
};

// Writes `bytes` as the file `path` through a ReplacingFile, without syncing.
SaveResult WriteWholeFile(const std::string& path, std::string_view bytes);

// Test seam: called with the new file's path right after it has been
// created, before anything is written, so that a test can tamper with the
// name. An empty function (the default) removes the seam.
using TemporaryCreatedSeam = std::function<void(const std::string& temporary_path)>;
void SetTemporaryCreatedSeam(TemporaryCreatedSeam seam);

}  // namespace files

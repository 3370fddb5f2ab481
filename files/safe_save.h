// Saving a file so that a failure never destroys the file it replaces and
// never goes unreported.
#pragma once

#include <functional>
#include <string>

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

// The same save of `bytes` as they are, for a file that is not delimited
// text (no carriage returns are added).
SaveResult SaveBytesSafely(const std::string& path, const std::string& bytes);

// Test seam: called with the new file's path right after it has been
// created, before anything is written, so that a test can tamper with the
// name. An empty function (the default) removes the seam.
using TemporaryCreatedSeam = std::function<void(const std::string& temporary_path)>;
void SetTemporaryCreatedSeam(TemporaryCreatedSeam seam);

}  // namespace files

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

// Writes the file `path` with `write_content`, which sets up the writer and
// inserts the rows into memory; the file is then written from there.
//
// A regular file (or a new one) is written into a new file beside it, synced
// to disk and renamed over it, so that a failure at any point leaves the old
// file byte for byte as it was and no temporary file behind; its permissions
// are kept, and a new file gets those of any newly created file. Symbolic
// links are followed to the file they name, which may not exist yet; the
// links stay as they are. A device, a pipe or another special file is
// written directly, since it cannot be replaced; a folder is refused.
//
// Fails (ok false) when a link cannot be followed, the user may not write
// the file, the new file cannot be created, written, synced or renamed, or
// the target is a folder. One late failure comes after the file has been
// replaced: the folder that holds it cannot be synced; the new content is
// then in place but may not survive a crash, and that is reported as well.
// `write_content` runs before any file is written (an existing one is only
// opened to see that the user may write it); its exceptions (lack of
// memory) propagate and leave every file as it was.
//
// The new file is created exclusively (a name that exists, a link included,
// is never used), written, given the old file's permissions and synced
// through the one descriptor that created it; it is never opened again by
// its name. Should its name no longer lead to that file when it is to be
// renamed, the save fails and the target stays as it was.
SaveResult SaveFileSafely(const std::string& path,
                          const std::function<void(csv::ofstream&)>& write_content);

// Test seam: called with the new file's path right after it has been
// created, before anything is written, so that a test can tamper with the
// name. An empty function (the default) removes the seam.
using TemporaryCreatedSeam = std::function<void(const std::string& temporary_path)>;
void SetTemporaryCreatedSeam(TemporaryCreatedSeam seam);

}  // namespace files

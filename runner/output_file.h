// The runner's outputs that are made whole or not at all: the pictures and
// the report page go to a new file beside their name, renamed over it once
// everything is written.
#pragma once

#include <string>
#include <string_view>

#include "files/safe_save.h"

namespace runner {

// A new file beside `path`, taking the bytes written to it, that replaces
// `path` only when committed; otherwise it is removed, so that a failure or
// a run cut short never leaves a half-written file under the name. Unlike
// the safe save of the .maze and .wei files it keeps no old permissions and
// follows no links (a link at `path` is replaced by the file), and it syncs
// to disk only when asked: these files are made again by running again.
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Creates the new file, readable as any new file of the user is. Its
  // name is hidden, ".NAME.NUMBER.tmp", and unique within the process.
  files::SaveResult Create(const std::string& path);
  // Appends `bytes`; once a write has failed, the later ones do nothing and
  // Commit reports the failure.
  void Write(std::string_view bytes);
  // Syncs the data and then the folder when `sync` is true, and renames the
  // new file over the name given to Create.
  files::SaveResult Commit(bool sync);

 private:
  void Discard();

  int fd_ = -1;
  std::string path_;       // the name to replace
  std::string temporary_;  // the new file, until it is renamed or removed
  int error_ = 0;          // errno of the first failed write
};

// Writes `bytes` as the file `path` through an OutputFile, without syncing.
files::SaveResult WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace runner

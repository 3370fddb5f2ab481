// Making written data durable: the operating-system calls that the standard
// library lacks for a save that must survive a crash or a power cut.
#pragma once

#include <string>
#include <system_error>

namespace files {

// Flushes the data of the open file `fd` to the storage device. Returns the
// operating system's error (the device reports a write error), an empty
// error_code on success. Syncing through the descriptor that wrote the data
// reaches that file even when its name now leads elsewhere.
std::error_code SyncFile(int fd) noexcept;

// Flushes the entries of the folder at `path` (a rename into it, a new
// file) to the storage device. Returns the operating system's error, an
// empty error_code on success; a file system that cannot sync folders at all
// counts as success, since there is nothing more to be done there.
std::error_code SyncFolder(const std::string& path) noexcept;

}  // namespace files

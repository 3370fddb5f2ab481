// Tests of safe saving: real write failures leave the old file as it was,
// no temporary file behind and a reason for the caller; links are followed
// and permissions kept.
#include "files/safe_save.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "files/maze_file.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;

const std::string kOldBytes = "the old file, which a failed save must leave alone\r\n";

core::Grid AllObstacles() {
  core::Grid grid;
  grid.fill(core::CELL_OBSTACLE);
  return grid;
}

// What is at `path`, to compare before and after a save.
std::string Snapshot(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  switch (status.type()) {
    case fs::file_type::regular:
      return "file:" + ReadBytes(path);
    case fs::file_type::directory: {
      std::string names = "folder:";
      for (const auto& entry : fs::directory_iterator(path)) {
        names += entry.path().filename().string() + "/";
      }
      return names;
    }
    case fs::file_type::not_found:
      return "missing";
    default:
      return "special";
  }
}

// Names a save of `target` would give its temporary files.
std::vector<std::string> LeftOvers(const std::string& target) {
  const fs::path folder = fs::path(target).parent_path();
  const std::string prefix = "." + fs::path(target).filename().string() + ".";
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".tmp") {
      names.push_back(name);
    }
  }
  return names;
}

struct Outcome {
  std::string skipped;  // why the fault could not be made here
  bool ok = false;
  std::string error;
  std::string before;
  std::string after;
  std::vector<std::string> left_overs;
};

// Makes the fault in this process; returns why it cannot, or nothing.
using Fault = std::function<std::optional<std::string>(const TempDir&)>;
// Prepares the target and returns its path.
using Target = std::function<std::string(const TempDir&)>;

Outcome SaveUnderFault(const TempDir& dir, const Fault& fault, const Target& target) {
  Outcome outcome;
  if (fault) {
    if (const std::optional<std::string> reason = fault(dir)) {
      outcome.skipped = *reason;
      return outcome;
    }
  }
  const std::string path = target(dir);
  outcome.before = Snapshot(path);
  const files::SaveResult result = files::SaveMazeFile(AllObstacles(), path);
  outcome.ok = result.ok;
  outcome.error = result.error;
  outcome.after = Snapshot(path);
  outcome.left_overs = LeftOvers(path);
  return outcome;
}

// The same in a child process, for faults that must not touch this one;
// the outcome comes back through a pipe, fields separated by NUL.
Outcome SaveInChild(const TempDir& dir, const Fault& fault, const Target& target) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_ends[0]);
    const Outcome outcome = SaveUnderFault(dir, fault, target);
    std::string message = outcome.skipped + '\0' + (outcome.ok ? "1" : "0") + '\0' + outcome.error +
                          '\0' + outcome.before + '\0' + outcome.after + '\0';
    for (const std::string& name : outcome.left_overs) {
      message += name + '\0';
    }
    const bool written = ::write(pipe_ends[1], message.data(), message.size()) ==
                         static_cast<ssize_t>(message.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(pipe_ends[1]);
  std::string message;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0) {
    message.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("the saving child did not finish");
  }
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  for (std::string::size_type end; (end = message.find('\0', start)) != std::string::npos;
       start = end + 1) {
    parts.push_back(message.substr(start, end - start));
  }
  if (parts.size() < 5) {
    throw std::runtime_error("the saving child's report is cut short");
  }
  std::vector<std::string> left_overs(parts.begin() + 5, parts.end());
  return {parts[0], parts[1] == "1", parts[2], parts[3], parts[4], std::move(left_overs)};
}

std::string OldFile(const TempDir& dir) {
  const std::string path = dir / "board.maze";
  WriteBytes(path, kOldBytes);
  return path;
}

// A file size limit below the file's size: the write is cut short midway
// with EFBIG instead of the signal that would end the process. It is made in
// the child and stays until the child ends, after the save.
std::optional<std::string> SmallFileSizeLimit(const TempDir&) {
  static std::optional<test_support::FileSizeLimit> limit;
  try {
    limit.emplace(100);
  } catch (const std::runtime_error&) {
    return "setrlimit(RLIMIT_FSIZE) is refused here";
  }
  return std::nullopt;
}

// A private 8 KiB file system over dir/small, with the old file on it and
// the rest of its space taken.
std::optional<std::string> FullSmallFileSystem(const TempDir& dir) {
  if (::unshare(CLONE_NEWNS) != 0) {
    return "cannot make a private mount namespace (needs root or user namespaces)";
  }
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return "cannot make the mounts private";
  }
  const std::string small = dir / "small";
  fs::create_directory(small);
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=8k") != 0) {
    return "cannot mount a small tmpfs";
  }
  WriteBytes(small + "/board.maze", kOldBytes);
  std::FILE* filler = std::fopen((small + "/filler").c_str(), "wb");
  if (filler == nullptr) {
    return "cannot create the filler file";
  }
  std::setvbuf(filler, nullptr, _IONBF, 0);
  while (std::fputc('x', filler) != EOF) {
  }
  std::fclose(filler);
  return std::nullopt;
}

// Another user's file, which only its owner may write, in a folder anyone
// may change: a rename could replace it, yet the save must not.
std::optional<std::string> OtherUsersFile(const TempDir& dir) {
  if (::geteuid() != 0) {
    return "making a file of another user needs root";
  }
  WriteBytes(dir / "board.maze", kOldBytes);
  fs::permissions(dir / "board.maze", fs::perms::owner_read | fs::perms::owner_write |
                                          fs::perms::group_read | fs::perms::others_read);
  fs::permissions(dir.path(), fs::perms::all);
  const uid_t nobody = 65534;
  if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) {
    return "cannot become an unprivileged user";
  }
  return std::nullopt;
}

TEST(SafeSaveTest, FailedSaveReportsAndKeepsTheOldFile) {
  struct Case {
    const char* what;
    Fault fault;
    Target target;
    bool in_child;
    std::string reason;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"folder does not exist", {}, [](const TempDir& d) { return d / "no/such/board.maze"; },
       false, "No such file or directory"},
      {"target is a folder", {},
       [](const TempDir& d) {
         fs::create_directory(d / "board.maze");
         WriteBytes(d / "board.maze/inside", "x");
         return d / "board.maze";
       },
       false, "Is a directory"},
      {"full device", {}, [](const TempDir&) { return std::string("/dev/full"); }, false,
       "No space left on device"},
      {"links in a loop", {},
       [](const TempDir& d) {
         fs::create_symlink("b.maze", d / "a.maze");
         fs::create_symlink("a.maze", d / "b.maze");
         return d / "a.maze";
       },
       false, "Too many levels of symbolic links"},
      {"write cut short over an existing file", SmallFileSizeLimit, OldFile, true,
       "File too large"},
      {"another user's file", OtherUsersFile,
       [](const TempDir& d) { return d / "board.maze"; }, true, "Permission denied"},
      {"full small file system", FullSmallFileSystem,
       [](const TempDir& d) { return d / "small/board.maze"; }, true, "No space left on device"},
  };
  // clang-format on
  std::vector<std::string> skipped;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const Outcome outcome =
        c.in_child ? SaveInChild(dir, c.fault, c.target) : SaveUnderFault(dir, c.fault, c.target);
    if (!outcome.skipped.empty()) {
      skipped.push_back(std::string(c.what) + ": " + outcome.skipped);
      continue;
    }
    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(outcome.error.find(c.reason), std::string::npos) << outcome.error;
    EXPECT_EQ(outcome.after, outcome.before);
    EXPECT_EQ(outcome.left_overs, std::vector<std::string>{});
  }
  if (!skipped.empty()) {
    std::string reasons;
    for (const std::string& s : skipped) {
      reasons += s + "; ";
    }
    GTEST_SKIP() << "faults that cannot be made on this machine: " << reasons;
  }
}

TEST(SafeSaveTest, MessageNamesThePathGiven) {
  TempDir dir;
  const std::string path = dir / "no/board.maze";
  EXPECT_EQ(files::SaveMazeFile(AllObstacles(), path).error, path + ": No such file or directory");
}

TEST(SafeSaveTest, SuccessReplacesTheFileAndLeavesNothingElse) {
  TempDir dir;
  OldFile(dir);
  ASSERT_TRUE(files::SaveMazeFile(AllObstacles(), dir / "board.maze").ok);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"board.maze"});
  EXPECT_EQ(ReadBytes(dir / "board.maze").substr(0, 33), "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\r\n");
}

// A name of 255 bytes, the file system's limit, leaves no room to decorate it
// for the new file beside it.
TEST(SafeSaveTest, NameAtTheLengthLimitSavesNewAndOverAnOldFile) {
  TempDir dir;
  const std::string name = std::string(250, 'm') + ".maze";
  for (int round = 0; round < 2; ++round) {
    const files::SaveResult result = files::SaveMazeFile(AllObstacles(), dir / name);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{name});
  }
}

TEST(SafeSaveTest, RelativePathSavesInTheWorkingFolder) {
  TempDir dir;
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  const files::SaveResult result = files::SaveMazeFile(AllObstacles(), "board.maze");
  fs::current_path(before);
  EXPECT_TRUE(result.ok) << result.error;
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"board.maze"});
}

TEST(SafeSaveTest, LinksAreFollowedAndStayLinks) {
  TempDir dir;
  const std::string real = OldFile(dir);
  fs::create_directory(dir / "sub");
  fs::create_symlink("../board.maze", dir / "sub/near.maze");   // relative
  fs::create_symlink(dir / "sub/near.maze", dir / "far.maze");  // a chain
  fs::create_symlink("fresh.maze", dir / "dangling.maze");      // names no file yet

  ASSERT_TRUE(files::SaveMazeFile(AllObstacles(), dir / "far.maze").ok);
  EXPECT_TRUE(fs::is_symlink(dir / "far.maze"));
  EXPECT_TRUE(fs::is_symlink(dir / "sub/near.maze"));
  EXPECT_EQ(ReadBytes(real).substr(0, 2), "1,");

  ASSERT_TRUE(files::SaveMazeFile(AllObstacles(), dir / "dangling.maze").ok);
  EXPECT_TRUE(fs::is_symlink(dir / "dangling.maze"));
  EXPECT_EQ(ReadBytes(dir / "fresh.maze").size(), 528u);

  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"board.maze", "dangling.maze", "far.maze",
                                                   "fresh.maze", "sub"}));
}

TEST(SafeSaveTest, PermissionsAreKeptAndNewFilesGetTheDefault) {
  TempDir dir;
  const std::string old = OldFile(dir);
  fs::permissions(old, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(files::SaveMazeFile(AllObstacles(), old).ok);
  EXPECT_EQ(fs::status(old).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // A plain create shows what the default is under the current umask.
  std::FILE* plain = std::fopen((dir / "plain").c_str(), "w");
  ASSERT_NE(plain, nullptr);
  std::fclose(plain);
  ASSERT_TRUE(files::SaveMazeFile(AllObstacles(), dir / "new.maze").ok);
  EXPECT_EQ(fs::status(dir / "new.maze").permissions(), fs::status(dir / "plain").permissions());
}

TEST(SafeSaveTest, ExceptionWhileWritingRemovesTheNewFile) {
  TempDir dir;
  const std::string old = OldFile(dir);
  EXPECT_THROW(files::SaveFileSafely(old,
                                     [](csv::ofstream& writer) {
                                       writer << 1;
                                       throw std::runtime_error("out of memory");
                                     }),
               std::runtime_error);
  EXPECT_EQ(ReadBytes(old), kOldBytes);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"board.maze"});
}

// Someone who can change the folder swaps the new file's name for a link to
// a file of theirs between its creation and its writing. A save that opened
// the name again would write through the link; this one writes only the file
// it created, notices that the name leads elsewhere and keeps the target.
TEST(SafeSaveTest, NewFileSwappedForALinkLeavesTheLinksTargetAndTheOldFileAlone) {
  TempDir dir;
  const std::string old = OldFile(dir);
  const std::string victim = dir / "victim";
  const std::string victim_bytes = "a file the save must never write\n";
  WriteBytes(victim, victim_bytes);
  std::string swapped;
  files::SetTemporaryCreatedSeam([&](const std::string& temporary) {
    fs::remove(temporary);
    fs::create_symlink(victim, temporary);
    swapped = temporary;
  });
  const files::SaveResult result = files::SaveMazeFile(AllObstacles(), old);
  files::SetTemporaryCreatedSeam({});

  ASSERT_FALSE(swapped.empty());
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("was replaced by another"), std::string::npos) << result.error;
  EXPECT_EQ(ReadBytes(victim), victim_bytes);
  EXPECT_FALSE(fs::is_symlink(old));
  EXPECT_EQ(ReadBytes(old), kOldBytes);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"board.maze", "victim"}));
}

// The replacing file on its own, as the runner's pictures and pages use it.
TEST(ReplacingFileTest, WritesTheFileWholeAndLeavesNothingElse) {
  TempDir temp;
  const std::string path = temp / "a.svg";
  ASSERT_TRUE(files::WriteWholeFile(path, "first").ok);
  const files::SaveResult again = files::WriteWholeFile(path, "second, longer");
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_EQ(test_support::ReadBytes(path), "second, longer");

  files::ReplacingFile file;
  ASSERT_TRUE(file.Create(temp / "page.html").ok);
  file.Write("<p>");
  file.Write("</p>");
  // Nothing under the name until the new file is committed.
  EXPECT_FALSE(fs::exists(temp / "page.html"));
  const files::SaveResult synced = file.Commit(true);
  ASSERT_TRUE(synced.ok) << synced.error;
  EXPECT_EQ(test_support::ReadBytes(temp / "page.html"), "<p></p>");
  EXPECT_EQ(temp.Names(), (std::vector<std::string>{"a.svg", "page.html"}));
}

TEST(ReplacingFileTest, AFailureLeavesTheOldFileAndNoNewOne) {
  TempDir temp;
  const std::string path = temp / "a.svg";
  test_support::WriteBytes(path, "old");
  {
    // A write cut short, as on a full disk.
    const test_support::FileSizeLimit limit(4);
    const files::SaveResult cut = files::WriteWholeFile(path, "a picture too large");
    EXPECT_FALSE(cut.ok);
    EXPECT_EQ(cut.error, path + ": File too large");
  }
  EXPECT_EQ(test_support::ReadBytes(path), "old");

  // A folder in the way of the name.
  fs::create_directory(temp / "b.svg");
  const files::SaveResult folder = files::WriteWholeFile(temp / "b.svg", "x");
  EXPECT_FALSE(folder.ok);
  EXPECT_EQ(folder.error, (temp / "b.svg") + ": Is a directory");

  // A file left uncommitted is removed with its writer.
  {
    files::ReplacingFile file;
    ASSERT_TRUE(file.Create(path).ok);
    file.Write("never kept");
  }
  EXPECT_EQ(test_support::ReadBytes(path), "old");
  EXPECT_EQ(temp.Names(), (std::vector<std::string>{"a.svg", "b.svg"}));

  const files::SaveResult missing = files::WriteWholeFile(temp / "no/such/a.svg", "x");
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.error, (temp / "no/such/a.svg") + ": No such file or directory");
}

}  // namespace

// The runner's outputs are written whole or not at all, and say why not.
#include "runner/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(OutputFileTest, WritesTheFileWholeAndLeavesNothingElse) {
  test_support::TempDir temp;
  const std::string path = temp / "a.svg";
  ASSERT_TRUE(runner::WriteWholeFile(path, "first").ok);
  const files::SaveResult again = runner::WriteWholeFile(path, "second, longer");
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_EQ(test_support::ReadBytes(path), "second, longer");

  runner::OutputFile file;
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

TEST(OutputFileTest, AFailureLeavesTheOldFileAndNoNewOne) {
  test_support::TempDir temp;
  const std::string path = temp / "a.svg";
  test_support::WriteBytes(path, "old");
  {
    // A write cut short, as on a full disk.
    const test_support::FileSizeLimit limit(4);
    const files::SaveResult cut = runner::WriteWholeFile(path, "a picture too large");
    EXPECT_FALSE(cut.ok);
    EXPECT_EQ(cut.error, path + ": File too large");
  }
  EXPECT_EQ(test_support::ReadBytes(path), "old");

  // A folder in the way of the name.
  fs::create_directory(temp / "b.svg");
  const files::SaveResult folder = runner::WriteWholeFile(temp / "b.svg", "x");
  EXPECT_FALSE(folder.ok);
  EXPECT_EQ(folder.error, (temp / "b.svg") + ": Is a directory");

  // A file left uncommitted is removed with its writer.
  {
    runner::OutputFile file;
    ASSERT_TRUE(file.Create(path).ok);
    file.Write("never kept");
  }
  EXPECT_EQ(test_support::ReadBytes(path), "old");
  EXPECT_EQ(temp.Names(), (std::vector<std::string>{"a.svg", "b.svg"}));

  const files::SaveResult missing = runner::WriteWholeFile(temp / "no/such/a.svg", "x");
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.error, (temp / "no/such/a.svg") + ": No such file or directory");
}

}  // namespace

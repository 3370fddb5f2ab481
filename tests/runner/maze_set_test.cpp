// The set file: its name and text, its reading, and the match of a run's
// maze files to the sets recorded in their folder.
#include "runner/maze_set.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

runner::MazeSet Set(std::uint32_t seed, std::uint32_t first, std::uint32_t count,
                    std::uint32_t total, const std::string& prefix = "maze-") {
  return {.seed = seed,
          .kind = core::MazeKind::Corridors,
          .density = 0.0,
          .first = first,
          .count = count,
          .total = total,
          .prefix = prefix,
          .command_line = "kestrune-sim --generate " + std::to_string(count)};
}

runner::MazeSet Scatter(runner::MazeSet set, double density) {
  set.kind = core::MazeKind::Scatter;
  set.density = density;
  return set;
}

TEST(MazeSetTest, TheFileNamesAndRecordsTheSetAndReadsBack) {
  // Each row: a set, its file's name and text.
  const struct {
    runner::MazeSet set;
    std::string name;
    std::string text;
  } cases[] = {
      // A whole set of the default kind: no density line.
      {Set(7, 1, 40, 40), "maze-set.txt",
       "kestrune maze set 1\nseed 7\nkind corridors\nfirst 1\ncount 40\nof 40\nprefix maze-\n"
       "command kestrune-sim --generate 40\n"},
      // Scatter's density as written on the command line, not 0.29999...
      {Scatter(Set(4294967295u, 1, 3, 3, "class1-"), 0.3), "class1-set.txt",
       "kestrune maze set 1\nseed 4294967295\nkind scatter\ndensity 0.3\nfirst 1\ncount 3\n"
       "of 3\nprefix class1-\ncommand kestrune-sim --generate 3\n"},
      // A part: its first and last in the file's name, as wide as the mazes'.
      {Set(7, 1001, 1000, 100000), "maze-set-001001-002000.txt",
       "kestrune maze set 1\nseed 7\nkind corridors\nfirst 1001\ncount 1000\nof 100000\n"
       "prefix maze-\ncommand kestrune-sim --generate 1000\n"},
      // No prefix, and a part that starts the set.
      {Set(0, 1, 2, 5, ""), "set-0001-0002.txt",
       "kestrune maze set 1\nseed 0\nkind corridors\nfirst 1\ncount 2\nof 5\nprefix \n"
       "command kestrune-sim --generate 2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(runner::SetFileName(c.set), c.name);
    EXPECT_EQ(runner::SetFileText(c.set), c.text);
    const std::optional<runner::MazeSet> read = runner::ParseSetFile(c.text);
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->SameSet(c.set));
    EXPECT_EQ(read->first, c.set.first);
    EXPECT_EQ(read->count, c.set.count);
    EXPECT_EQ(read->command_line, c.set.command_line);
  }
}

TEST(MazeSetTest, AFileThatDoesNotReadWhollyIsNoSetFile) {
  const std::string good = runner::SetFileText(Scatter(Set(7, 1, 40, 40), 0.3));
  const auto with = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // Each row: a text, and whether it reads.
  const struct {
    std::string text;
    bool reads;
  } cases[] = {
      {good, true},
      {with("\n", "\r\n"), true},                         // CR LF on the format line
      {with("seed 7\n", "seed 7\ncolour blue\n"), true},  // a later version's key
      {"", false},
      {with("set 1", "set 2"), false},     // another version
      {with("seed 7\n", ""), false},       // no seed
      {with("seed 7", "seed 7x"), false},  // a seed that does not read
      {with("seed 7", "seed 4294967296"), false},
      {with("seed 7", "seed -1"), false},
      {with("density 0.3\n", ""), false},       // scatter without its density
      {with("density 0.3", "density"), false},  // a key without its value
      {with("kind scatter", "kind spiral"), false},
      {with("kind scatter", "kind corridors"), false},  // a density that is not corridors'
      {with("first 1", "first 0"), false},
      {with("count 40", "count 41"), false},  // past the set's end
      {with("first 1", "first 41"), false},
      {with("prefix maze-\n", ""), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runner::ParseSetFile(c.text).has_value(), c.reads) << c.text;
  }
}

TEST(MazeSetTest, ASetHoldsTheNamesOfItsMazesOnly) {
  const runner::MazeSet part = Set(7, 51, 50, 100);
  const runner::MazeSet big = Set(7, 9999, 3, 12000);
  // Each row: a set, a file name, and whether the set holds it.
  const struct {
    const runner::MazeSet& set;
    std::string name;
    bool held;
  } cases[] = {
      {part, "maze-0051.maze", true},   {part, "maze-0100.maze", true},
      {part, "maze-0050.maze", false},  // in the set, not in the part
      {part, "maze-0101.maze", false},  {part, "maze-051.maze", false},  // too narrow
      {part, "maze-00051.maze", false}, {part, "mace-0051.maze", false},
      {part, "maze-0051.wei", false},   {part, "maze-0051.maze.bak", false},
      {part, "maze-00+5.maze", false},  {part, "maze-set.txt", false},
      {big, "maze-10000.maze", true},   {big, "maze-09999.maze", true},
      {big, "maze-9999.maze", false},   {big, "maze-12000.maze", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.set.Holds(c.name), c.held) << c.name;
}

TEST(MazeSetTest, SetsAreNamedAlikeByTheirPrefixAndDigits) {
  const runner::MazeSet part = Set(7, 51, 50, 100);
  // Each row: another set, and whether its mazes are named as the part's.
  const struct {
    runner::MazeSet other;
    bool alike;
  } cases[] = {
      {Set(8, 1, 100, 100), true},         // the whole of another seed's
      {Set(8, 1, 50, 100), true},          // a part of it that shares no name
      {Set(8, 1, 9999, 9999), true},       // a larger set, still four digits
      {Set(8, 1, 100, 10000), false},      // five digits: never the same names
      {Set(8, 1, 100, 100, "a-"), false},  // another prefix
  };
  for (const auto& c : cases) {
    EXPECT_EQ(part.NamedAlike(c.other), c.alike) << c.other.first << " of " << c.other.total;
    EXPECT_EQ(c.other.NamedAlike(part), c.alike);
  }
}

class SetMatchTest : public ::testing::Test {
 protected:
  // Writes the set file of `set` into the folder `folder` of the test's.
  std::string Folder(const std::string& folder, const std::vector<runner::MazeSet>& sets) {
    const std::filesystem::path path = temp_.path() / folder;
    std::filesystem::create_directories(path);
    for (const runner::MazeSet& set : sets) {
      test_support::WriteBytes((path / runner::SetFileName(set)).string(),
                               runner::SetFileText(set));
    }
    return path.string();
  }

  static std::string Words(const std::vector<std::string>& files) {
    runner::SetMatch match;
    for (const std::string& file : files) match.Add(file);
    return match.Words();
  }

  test_support::TempDir temp_;
};

TEST_F(SetMatchTest, FilesAllOfOneGeneratedSetNameItsSeed) {
  const std::string whole = Folder("whole", {Scatter(Set(7, 1, 40, 40), 0.3)});
  EXPECT_EQ(Words({whole + "/maze-0001.maze", whole + "/maze-0040.maze"}),
            "generated with seed 7 (kind scatter, density 0.3)");
  // Two parts of one set, each recorded by its own file.
  const std::string parts = Folder("parts", {Set(9, 1, 50, 100), Set(9, 51, 50, 100)});
  EXPECT_EQ(Words({parts + "/maze-0050.maze", parts + "/maze-0051.maze"}),
            "generated with seed 9 (kind corridors, from a set of 100)");
  // The whole set and a part of it beside it: the whole holds them all.
  const std::string both = Folder("both", {Set(9, 1, 100, 100), Set(9, 51, 50, 100)});
  EXPECT_EQ(Words({both + "/maze-0051.maze"}), "generated with seed 9 (kind corridors)");
  // A relative folder's own name, as the runner is given it.
  const std::filesystem::path was = std::filesystem::current_path();
  std::filesystem::current_path(temp_.path());
  EXPECT_EQ(Words({"whole/maze-0002.maze"}), "generated with seed 7 (kind scatter, density 0.3)");
  std::filesystem::current_path(was);
}

TEST_F(SetMatchTest, AnyFileNotOfTheSetNamesNoSeed) {
  const std::string set = Folder("set", {Set(7, 1, 40, 40)});
  const std::string other = Folder("other", {Set(7, 1, 40, 40)});
  const std::string hand = Folder("hand", {});
  // Two sets of two prefixes in one folder, and two that both claim a name.
  const std::string two = Folder("two", {Set(7, 1, 4, 4, "a-"), Set(8, 1, 4, 4, "b-")});
  const std::string claimed = Folder("claimed", {Set(7, 1, 4, 4), Set(8, 1, 2, 4)});
  // Each row: the files of a run, none of which makes it one generated set.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {hand + "/maze-0001.maze"},                            // no set file
      {set + "/maze-0001.maze", set + "/mine.maze"},         // a hand-made one among them
      {set + "/mine.maze", set + "/maze-0001.maze"},         // the same, first
      {set + "/maze-0041.maze"},                             // past the set
      {set + "/maze-0001.maze", other + "/maze-0002.maze"},  // two folders
      {two + "/a-0001.maze", two + "/b-0002.maze"},          // two sets
      {claimed + "/maze-0001.maze"},                         // seed 7 or seed 8
  };
  for (const std::vector<std::string>& files : cases) {
    EXPECT_EQ(Words(files), "") << (files.empty() ? "none" : files.back());
  }
  // Either set of the folder of two, alone, is one set.
  EXPECT_EQ(Words({two + "/b-0002.maze"}), "generated with seed 8 (kind corridors)");
  EXPECT_EQ(Words({claimed + "/maze-0003.maze"}), "generated with seed 7 (kind corridors)");
}

TEST_F(SetMatchTest, OnlyTextFilesOfTheFormatAreSetFiles) {
  const std::string folder = Folder("set", {Set(7, 1, 40, 40)});
  test_support::WriteBytes(folder + "/notes.txt", "seed 3\n");
  test_support::WriteBytes(folder + "/maze-0001.maze", runner::SetFileText(Set(5, 1, 40, 40)));
  std::filesystem::create_directories(folder + "/folder.txt");
  const std::vector<runner::SetFile> found = runner::SetFilesIn(folder);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].path, folder + "/maze-set.txt");
  EXPECT_EQ(found[0].set.seed, 7u);
  EXPECT_TRUE(runner::SetFilesIn(folder + "/missing").empty());
}

}  // namespace

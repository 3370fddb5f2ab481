// The class list: its robots in order, each error with its line, and the
// commands' files taken from the list's folder.
#include "runner/class_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(ClassListTest, ReadsTheRobotsInTheirOrderPastCommentsAndBlankLines) {
  const runner::ClassList list = runner::ParseClassList(
      "\xEF\xBB\xBF# Group B, spring term\r\n"
      "alice\tpython3 alice/robot.py\r\n"
      "\n"
      "   \t \n"
      "Bob Smith  \t\t./bob/robot --fast\n"
      "# carol has not handed in\n"
      "dave\tleast_visited 'a b'",
      "class.txt");
  ASSERT_EQ(list.error, "");
  ASSERT_EQ(list.robots.size(), 3u);
  EXPECT_EQ(list.robots[0].name, "alice");
  EXPECT_EQ(list.robots[0].line, 2u);
  EXPECT_EQ(list.robots[0].command, "python3 alice/robot.py");
  // Blanks around the name are the layout's, not the name's.
  EXPECT_EQ(list.robots[1].name, "Bob Smith");
  EXPECT_EQ(list.robots[1].line, 5u);
  EXPECT_EQ(list.robots[1].words, (std::vector<std::string>{"./bob/robot", "--fast"}));
  // The last line needs no line feed.
  EXPECT_EQ(list.robots[2].words, (std::vector<std::string>{"least_visited", "a b"}));
}

TEST(ClassListTest, RefusesAListWithTheLineAtFault) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"alice python3 a.py\n", "class.txt:1: no tab between the robot's name and its command"},
      {"# names\nalice\tpython3 a.py\n\tpython3 b.py\n",
       "class.txt:3: no robot's name before the tab"},
      {"alice\t  \n", "class.txt:1: no command after the robot's name"},
      {"alice\tpython3 'a.py\n",
       "class.txt:1: the robot's command has a single quote that is not closed"},
      {"alice\tpython3 a.py \\\n", "class.txt:1: the robot's command ends with a backslash"},
      {"alice\ta\nbob\tb\n\nalice\tc\n", "class.txt:4: alice is named twice, first on line 1"},
      // Blanks around a name do not make it another.
      {"alice\ta\nalice \tb\n", "class.txt:2: alice is named twice, first on line 1"},
      {"built-in\t./robot\n", "class.txt:1: built-in is the built-in robot's name"},
      {"al\x1b[2Jice\t./robot\n", "class.txt:1: the robot's name has a control character"},
      {"# nobody yet\n\n", "class.txt: no robot in the class list"},
      {"", "class.txt: no robot in the class list"},
  };
  for (const auto& c : cases) {
    const runner::ClassList list = runner::ParseClassList(c.text, "class.txt");
    EXPECT_EQ(list.error, c.error) << c.text;
    EXPECT_TRUE(list.robots.empty()) << c.text;
  }
}

TEST(ClassListTest, TakesTheCommandsFilesFromTheListsFolder) {
  const struct {
    const char* list;
    const char* command;
    std::vector<std::string> words;
  } cases[] = {
      // The interpreter is looked up on PATH; its script is the list's.
      {"lists/class.txt",
       "python3 -u alice/robot.py --fast",
       {"python3", "-u", "lists/alice/robot.py", "--fast"}},
      {"lists/class.txt", "python3 robot.py", {"python3", "lists/robot.py"}},
      {"lists/class.txt", "./bob/robot data.txt", {"lists/./bob/robot", "data.txt"}},
      {"lists/class.txt", "least_visited", {"least_visited"}},
      {"lists/class.txt", "/opt/robots/dfs /srv/maps/x", {"/opt/robots/dfs", "/srv/maps/x"}},
      {"lists/class.txt", "python3 /home/carol/robot.py", {"python3", "/home/carol/robot.py"}},
      // Not files: a module, a class, and a program given inline.
      {"lists/class.txt", "python3 -m robots.dfs", {"python3", "-m", "robots.dfs"}},
      {"lists/class.txt", "java -cp lib Robot", {"java", "-cp", "lib", "Robot"}},
      {"lists/class.txt", "sh -c './robot'", {"sh", "-c", "./robot"}},
      {"lists/class.txt", "java -jar robot.jar", {"java", "-jar", "lists/robot.jar"}},
      // A list in the working folder leaves the words as they are.
      {"class.txt", "python3 alice/robot.py", {"python3", "alice/robot.py"}},
      {"/class.txt", "python3 a.py", {"python3", "/a.py"}},
  };
  for (const auto& c : cases) {
    const runner::ClassList list =
        runner::ParseClassList(std::string("robot\t") + c.command + "\n", c.list);
    ASSERT_EQ(list.error, "") << c.command;
    EXPECT_EQ(list.robots.at(0).words, c.words) << c.list << ": " << c.command;
    EXPECT_EQ(list.robots.at(0).command, c.command);
  }
}

TEST(ClassListTest, ReadsAFileAndSaysWhyOneCannotBeRead) {
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / "class_list_test";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "class.txt").string();
  std::ofstream(path) << "alice\tpython3 alice/robot.py\n";

  const runner::ClassList list = runner::ReadClassList(path);
  ASSERT_EQ(list.error, "");
  EXPECT_EQ(list.robots.at(0).words,
            (std::vector<std::string>{"python3", (folder / "alice/robot.py").string()}));

  EXPECT_EQ(runner::ReadClassList((folder / "missing.txt").string()).error,
            "cannot read the class list " + (folder / "missing.txt").string() +
                ": No such file or directory");
  EXPECT_EQ(runner::ReadClassList(folder.string()).error,
            "cannot read the class list " + folder.string() + ": Is a directory");
  std::ofstream(path) << std::string(runner::MAX_CLASS_LIST_BYTES + 1, '#');
  EXPECT_EQ(runner::ReadClassList(path).error,
            path + ": longer than 1 MiB, too long for a class list");
}

}  // namespace

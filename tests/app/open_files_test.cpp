// Mazes from outside the dialog: a file named on the command line, loaded as
// Load Maze loads one once the window is up, a command line the program
// refuses, and files dropped on the window.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/kestrune_app.h"
#include "app/kestrune_dlg.h"
#include "platform/extensions.h"
#include "platform/testing/answer.h"
#include "platform/testing/desktop.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/input.h"
#include "platform/testing/inspect.h"
#include "tests/support/maze_text.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using platform::seams::BoxIcon;
using platform::seams::MessageBoxAnswer;
using test_support::MazeBytes;
using test_support::ObstaclesOf;
using test_support::RowsWith;
using test_support::TempDir;
using test_support::WriteBytes;

// Sets the program's arguments for one test.
class Arguments {
 public:
  explicit Arguments(std::vector<std::string> arguments) {
    platform::ProcessArguments() = std::move(arguments);
  }
  ~Arguments() {
    platform::ProcessArguments().clear();
    PostQuitMessage(0);  // no exit status left for the next test
  }
  Arguments(const Arguments&) = delete;
  Arguments& operator=(const Arguments&) = delete;
};

TEST(CommandLine, TheFileNamedIsLoadedOnceTheWindowIsUp) {
  TempDir dir;
  const std::string path = dir / "a.maze";
  WriteBytes(path, MazeBytes(RowsWith({{3, 0}, {15, 15}})));
  Arguments arguments({path});
  CKestruneApp app;
  std::string obstacles;
  bool open = false;
  platform::seams::RunInNextDialog([&](CDialog& dialog) {
    auto& dlg = dynamic_cast<CKestruneDlg&>(dialog);
    platform::seams::ProcessEventsUntil(
        [&] { return !ObstaclesOf(dlg.GetModel().MazeGrid).empty(); }, 5s);
    obstacles = ObstaclesOf(dlg.GetModel().MazeGrid);
    // The loaded maze is the kept one: the window closes without a question.
    platform::seams::CloseWindow(dialog);
    open = platform::seams::IsOpen(dialog);
  });
  EXPECT_EQ(app.InitInstance(), FALSE);
  EXPECT_EQ(obstacles, "(3,0)(15,15)");
  EXPECT_FALSE(open);
  EXPECT_EQ(app.ExitInstance(), 0);
}

TEST(CommandLine, AFileThatDoesNotLoadShowsLoadMazesBoxesOverTheShownWindow) {
  TempDir dir;
  struct Case {
    const char* what;
    std::string bytes;  // empty: no file at all
    int boxes;
    const char* obstacles;  // after the load
  };
  const Case cases[] = {
      // Line 2 has 15 fields, line 4 starts with a letter: a box for each,
      // the good lines load, the rows of the bad ones are filled by the next.
      {"bad lines",
       "1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\n"
       "0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0\nx,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n"
       "0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0\n",
       2, "(0,0)(1,1)(2,2)"},
      {"no such file", "", 1, ""},
  };
  for (const Case& c : cases) {
    const std::string path = dir / (std::string(c.what) + ".maze");
    if (!c.bytes.empty()) WriteBytes(path, c.bytes);
    CKestruneDlg dlg;
    dlg.SetStartFile(path);
    std::vector<bool> window_up;
    std::vector<std::unique_ptr<MessageBoxAnswer>> boxes;
    for (int i = 0; i < c.boxes; ++i) {
      boxes.push_back(std::make_unique<MessageBoxAnswer>(IDOK, [&] {
        window_up.push_back(platform::seams::IsOpen(dlg));
        return true;
      }));
    }
    platform::seams::ScopedDialog shown(dlg);
    ASSERT_TRUE(boxes.back()->Wait()) << c.what;
    for (const auto& box : boxes) {
      EXPECT_EQ(box->Record().text, "Load Maze error!") << c.what;
      EXPECT_EQ(box->Record().caption, "Error") << c.what;
      EXPECT_EQ(box->Record().icon, BoxIcon::Critical) << c.what;
      EXPECT_EQ(box->Record().owner, dlg.GetSafeHwnd()) << c.what;
    }
    EXPECT_EQ(window_up, std::vector<bool>(static_cast<std::size_t>(c.boxes), true)) << c.what;
    EXPECT_EQ(ObstaclesOf(dlg.GetModel().MazeGrid), c.obstacles) << c.what;
  }
}

TEST(CommandLine, MoreThanOneFileOrAnUnknownOptionGivesItsLineAndStatus2) {
  const std::vector<std::vector<std::string>> lines = {
      {"a.maze", "b.maze"},
      {"--size=3"},
      {"-x", "a.maze"},
  };
  for (const auto& line : lines) {
    Arguments arguments(line);
    CKestruneApp app;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(app.InitInstance(), FALSE) << line[0];
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("kestrune: ", 0), 0u) << err;
    EXPECT_NE(err.find("\nTry 'kestrune --help' for more information.\n"), std::string::npos)
        << err;
    EXPECT_EQ(app.ExitInstance(), 2) << line[0];
  }
  Arguments help({"--help"});
  CKestruneApp app;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(app.InitInstance(), FALSE);
  EXPECT_EQ(::testing::internal::GetCapturedStdout().rfind("Usage: kestrune", 0), 0u);
  EXPECT_EQ(app.ExitInstance(), 0);
}

class DropTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(platform::seams::ShowDialog(dlg_)); }
  void TearDown() override { platform::seams::DestroyDialog(dlg_); }

  // Drops on the middle of the board.
  bool Drop(const std::vector<std::string>& paths) {
    return platform::seams::DropFiles(dlg_, paths, 320, 150);
  }

  TempDir dir_;
  platform::seams::TimersByHand by_hand_;  // the step timer ticks only when the test says
  CKestruneDlg dlg_;
};

TEST_F(DropTest, AMazeFileDroppedLoadsAsLoadMazeDoes) {
  const std::string path = dir_ / "Dropped.MAZE";
  WriteBytes(path, MazeBytes(RowsWith({{5, 5}})));
  platform::seams::InvalidationRecorder invalidations;
  ASSERT_TRUE(Drop({path}));
  EXPECT_EQ(ObstaclesOf(dlg_.GetModel().MazeGrid), "(5,5)");
  const auto records = invalidations.Take();
  ASSERT_FALSE(records.empty());
  EXPECT_TRUE(records[0].whole_client);
  EXPECT_EQ(records[0].erase, TRUE) << "a load repaints with erasing";

  // With several files the first is loaded.
  const std::string second = dir_ / "second.maze";
  WriteBytes(second, MazeBytes(RowsWith({{7, 7}})));
  ASSERT_TRUE(Drop({second, path}));
  EXPECT_EQ(ObstaclesOf(dlg_.GetModel().MazeGrid), "(7,7)");
}

TEST_F(DropTest, AnythingButMazeFilesIsRefusedAndLoadsNothing) {
  const std::string maze = dir_ / "a.maze";
  const std::string text = dir_ / "a.txt";
  WriteBytes(maze, MazeBytes(RowsWith({{5, 5}})));
  WriteBytes(text, MazeBytes(RowsWith({{5, 5}})));
  const std::vector<std::vector<std::string>> refused = {
      {text},
      {maze, text},  // one file the window does not take refuses the drag
      {dir_ / "a.maze.bak"},
      {},
  };
  for (const auto& paths : refused) {
    EXPECT_FALSE(Drop(paths)) << paths.size() << " files";
  }
  EXPECT_EQ(ObstaclesOf(dlg_.GetModel().MazeGrid), "");
}

TEST_F(DropTest, AnUnreadableMazeShowsTheBoxOfLoadMaze) {
  MessageBoxAnswer box;
  EXPECT_TRUE(Drop({dir_ / "missing.maze"}));
  ASSERT_TRUE(box.Wait());
  EXPECT_EQ(box.Record().text, "Load Maze error!");
}

TEST_F(DropTest, AMazeDroppedDuringARunIsWhatTheNextStepSenses) {
  platform::seams::ClickControl(dlg_, IDC_START);
  ASSERT_TRUE(core::Running(dlg_.GetModel()));
  // A wall right above the start, where the robot heads first.
  const std::string path = dir_ / "wall.maze";
  WriteBytes(path, MazeBytes(RowsWith({{0, 14}})));
  ASSERT_TRUE(Drop({path}));
  EXPECT_TRUE(core::Running(dlg_.GetModel())) << "the run goes on";
  platform::seams::DeliverTimer(dlg_, SOLVER_TIMER_ID);
  EXPECT_EQ(dlg_.GetModel().WeightGrid[core::CellIndex({0, 14})], core::CELL_OBSTACLE);
  platform::seams::ClickControl(dlg_, IDC_STOP);
}

}  // namespace

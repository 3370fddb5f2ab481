// The Load Maze, Save Maze and Save Weights buttons of the shown dialog, with
// the file dialogs and message boxes answered: their settings, cancelling,
// round trips, bad lines, failures, and a load while the robot runs.
#include "app/file_commands.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>  // std::abs
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/kestrune_dlg.h"
#include "files/maze_file.h"
#include "platform/testing/answer.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/input.h"
#include "platform/testing/inspect.h"
#include "render/board_geometry.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/maze_text.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using core::Cell;
using platform::seams::BoxIcon;
using platform::seams::FileDialogAnswer;
using platform::seams::FileDialogKind;
using platform::seams::MessageBoxAnswer;
using test_support::Fields;
using test_support::FileSizeLimit;
using test_support::MazeBytes;
using test_support::Picture;
using test_support::ReadBytes;
using test_support::Rows;
using test_support::TempDir;
using test_support::Uniform;
using test_support::WriteBytes;

// The .wei bytes of a map whose cell (x, y) holds value(x, y).
std::string WeightsBytes(const std::function<int(int, int)>& value) {
  std::string bytes;
  for (int y = 0; y < core::GRID_SIZE; ++y) {
    for (int x = 0; x < core::GRID_SIZE; ++x) {
      std::array<char, 4> hex{};
      std::snprintf(hex.data(), hex.size(), "%02X", value(x, y));
      bytes += (x == 0 ? "" : "|") + std::string(hex.data());
    }
    bytes += "\r\n";
  }
  return bytes;
}

// A Unix socket's name: it exists, so the open dialog takes it, but no file
// can be opened on it.
void BindSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) throw std::runtime_error("too long: " + path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("no socket");
  const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  ::close(fd);
  if (bound != 0) throw std::runtime_error("cannot bind " + path);
}

// The working folder, where a file dialog starts and a bare name would land.
class WorkingFolder {
 public:
  explicit WorkingFolder(const fs::path& folder) : m_saved(fs::current_path()) {
    fs::current_path(folder);
  }
  ~WorkingFolder() {
    std::error_code ignored;
    fs::current_path(m_saved, ignored);
  }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  fs::path m_saved;
};

void ExpectErrorBox(const MessageBoxAnswer& box, const std::string& text, HWND owner,
                    const std::string& what) {
  EXPECT_EQ(box.Record().text, text) << what;
  EXPECT_EQ(box.Record().caption, "Error") << what;
  EXPECT_EQ(box.Record().icon, BoxIcon::Critical) << what;
  EXPECT_EQ(box.Record().buttons, std::vector<std::string>{"OK"}) << what;
  EXPECT_EQ(box.Record().owner, owner) << what;
}

class FileCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::seams::ShowDialog(dlg_));
    platform::seams::ResizeClient(dlg_, 700, 480);  // cells of 30 pixels
  }
  void TearDown() override { platform::seams::DestroyDialog(dlg_); }

  const core::Model& Model() const { return dlg_.GetModel(); }
  HWND Window() const { return dlg_.GetSafeHwnd(); }
  void Click(int id) { platform::seams::ClickControl(dlg_, id); }

  // A press and a release on the cell, as the user draws in Put Obstacle mode.
  void Draw(Cell cell) {
    const int x = render::PANEL_WIDTH + cell.x * 30 + 15;
    const int y = cell.y * 30 + 15;
    platform::seams::MouseDown(dlg_, x, y);
    platform::seams::MouseUp(dlg_, x, y);
  }

  // Clicks `button` with the file dialog answered by `path`.
  void Choose(int button, const std::string& path) {
    FileDialogAnswer answer(path);
    Click(button);
    EXPECT_TRUE(answer.Answered()) << path;
  }

  void ExpectModelIs(const core::Model& before, const std::string& what) {
    EXPECT_EQ(Model().MazeGrid, before.MazeGrid) << what;
    EXPECT_EQ(Model().WeightGrid, before.WeightGrid) << what;
    EXPECT_EQ(Model().BoardMode, before.BoardMode) << what;
    EXPECT_EQ(Model().RobotCell, before.RobotCell) << what;
  }

  CKestruneDlg dlg_;
  TempDir dir_;
};

TEST_F(FileCommandsTest, EachDialogIsSetUpAsItsCommandNeedsAndCancellingDoesNothing) {
  const std::vector<std::string> maze_filters{"Maze files (*.maze)", "All files (*)"};
  struct Case {
    const char* what;
    int button;
    FileDialogKind kind;
    const char* suffix;
    bool existing_file_only;
    std::vector<std::string> filters;
  };
  const Case cases[] = {
      {"Load Maze", IDC_LOAD_MAZE, FileDialogKind::Open, "", true, maze_filters},
      {"Save Maze", IDC_SAVE_MAZE, FileDialogKind::Save, "maze", false, maze_filters},
      {"Save Weights",
       IDC_SAVE_WEIGHTS,
       FileDialogKind::Save,
       "wei",
       false,
       {"Weight files (*.wei)", "All files (*)"}},
  };
  Draw({5, 5});
  const WorkingFolder working(dir_.path());
  for (const Case& c : cases) {
    const core::Model before = Model();
    platform::seams::InvalidationRecorder invalidations;
    FileDialogAnswer cancel(std::nullopt);
    Click(c.button);
    ASSERT_TRUE(cancel.Answered()) << c.what;
    const auto& record = cancel.Record();
    EXPECT_EQ(record.kind, c.kind) << c.what;
    EXPECT_EQ(record.default_suffix, c.suffix) << c.what;
    EXPECT_EQ(record.existing_file_only, c.existing_file_only) << c.what;
    EXPECT_TRUE(record.confirm_overwrite) << c.what;
    EXPECT_EQ(record.name_filters, c.filters) << c.what;
    EXPECT_TRUE(record.application_modal) << c.what;
    EXPECT_EQ(record.owner, Window()) << c.what;

    ExpectModelIs(before, c.what);
    EXPECT_TRUE(invalidations.Take().empty()) << c.what << " repaints nothing";
    EXPECT_TRUE(dir_.Names().empty()) << c.what << " writes nothing";
  }
}

TEST_F(FileCommandsTest, SavingAndLoadingBackGivesTheSameObstacles) {
  struct Case {
    const char* what;
    const char* folder;
    const char* answer;  // the name typed into the save dialog
    const char* saved;   // the file that must hold the maze
  };
  const Case cases[] = {
      {"a name without suffix gets .maze", "", "board", "board.maze"},
      {"letters outside ASCII, in a folder with a space", "my mazes",
       "Labyrinth \u00c4\u00d6\u00fc \u8ff7\u8def.maze",
       "Labyrinth \u00c4\u00d6\u00fc \u8ff7\u8def.maze"},
  };
  Rows drawn = Uniform('0');
  drawn[0] = "0001000000000000";
  drawn[7] = "0000000010000000";
  drawn[15] = "0000000000000001";
  for (const Case& c : cases) {
    const fs::path folder = dir_.path() / c.folder;
    fs::create_directories(folder);
    Click(IDC_CLEAR_ALL);
    Draw({3, 0});
    Draw({8, 7});
    Draw({15, 15});
    ASSERT_EQ(Picture(Model().MazeGrid), Picture(drawn)) << c.what;

    platform::seams::InvalidationRecorder invalidations;
    Choose(IDC_SAVE_MAZE, (folder / c.answer).string());
    EXPECT_TRUE(invalidations.Take().empty()) << c.what << ": a save does not repaint";
    const std::string saved = (folder / c.saved).string();
    const std::string bytes = ReadBytes(saved);
    EXPECT_EQ(bytes.size(), 528u) << c.what;
    EXPECT_EQ(bytes, MazeBytes(drawn)) << c.what;
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
        << c.what << ": the one file, under its own name";

    Click(IDC_CLEAR_ALL);
    ASSERT_EQ(Picture(Model().MazeGrid), Picture(Uniform('0')));
    invalidations.Take();
    Choose(IDC_LOAD_MAZE, saved);
    EXPECT_EQ(Picture(Model().MazeGrid), Picture(drawn)) << c.what;
    const auto records = invalidations.Take();
    ASSERT_EQ(records.size(), 1u) << c.what;
    EXPECT_TRUE(records[0].whole_client) << c.what;
    EXPECT_EQ(records[0].erase, TRUE) << c.what;
    fs::remove(saved);
  }
}

TEST_F(FileCommandsTest, EachBadLineShowsItsBoxAtOnceAndTheLoadGoesOn) {
  const std::string ones = dir_ / "ones.maze";
  WriteBytes(ones, MazeBytes(Uniform('1')));
  Choose(IDC_LOAD_MAZE, ones);
  ASSERT_EQ(Picture(Model().MazeGrid), Picture(Uniform('1')));

  const std::string row0 = "1010000000000001";
  const std::string row1 = "0110000000000000";
  const std::string row2 = "0000000000000110";
  const std::string bad = dir_ / "bad.maze";
  WriteBytes(bad, Fields(row0) + "\r\n" +                      // row 0
                      Fields(std::string(15, '0')) + "\r\n" +  // 15 fields: box 1, row 1 stays
                      Fields(row1) + "\r\n" +                  // row 1
                      "x," + Fields(std::string(15, '0')) + "\r\n" +  // a letter: box 2
                      Fields(row2) + "\r\n" +                         // row 2
                      "\r\n" +                                        // a blank line ends the input
                      Fields(std::string(16, '0')) + "\r\n");         // never read

  // What the board and the repaints were while each box was open.
  std::string board_at_first, board_at_second;
  std::size_t repaints_at_first = 1, repaints_at_second = 1;
  platform::seams::InvalidationRecorder invalidations;
  MessageBoxAnswer first(IDOK, [&] {
    board_at_first = Picture(Model().MazeGrid);
    repaints_at_first = invalidations.Take().size();
    return true;
  });
  MessageBoxAnswer second(IDOK, [&] {
    board_at_second = Picture(Model().MazeGrid);
    repaints_at_second = invalidations.Take().size();
    return true;
  });
  Choose(IDC_LOAD_MAZE, bad);
  ASSERT_TRUE(first.Answered());
  ASSERT_TRUE(second.Answered());
  ExpectErrorBox(first, "Load Maze error!", Window(), "the short line");
  ExpectErrorBox(second, "Load Maze error!", Window(), "the line with a letter");

  Rows expected = Uniform('1');
  expected[0] = row0;
  expected[1] = std::string(15, '0') + "1";  // the 15 fields are stored, the 16th cell kept
  EXPECT_EQ(board_at_first, Picture(expected)) << "the first box comes before line 3 is read";
  expected[1] = row1;
  EXPECT_EQ(board_at_second, Picture(expected)) << "the second box comes before line 5 is read";
  expected[2] = row2;
  EXPECT_EQ(Picture(Model().MazeGrid), Picture(expected))
      << "rows 3 to 15 keep their obstacles after the blank line";
  EXPECT_EQ(repaints_at_first, 0u);
  EXPECT_EQ(repaints_at_second, 0u);
  const auto records = invalidations.Take();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(records[0].whole_client);
  EXPECT_EQ(records[0].erase, TRUE);
}

TEST_F(FileCommandsTest, TheHundredthBadLineEndsTheLoadWithOneLastBox) {
  const std::string row0 = "1010000000000001";
  std::string bytes = Fields(row0) + "\r\n";
  for (int i = 0; i < 150; ++i) bytes += "x\r\n";
  bytes += MazeBytes(Uniform('1'));  // never read
  const std::string bad = dir_ / "many_bad.maze";
  WriteBytes(bad, bytes);

  std::vector<std::unique_ptr<MessageBoxAnswer>> boxes;
  for (std::size_t i = 0; i < files::MAX_BAD_LINES + 1; ++i) {
    boxes.push_back(std::make_unique<MessageBoxAnswer>());
  }
  Choose(IDC_LOAD_MAZE, bad);
  for (std::size_t i = 0; i < files::MAX_BAD_LINES; ++i) {
    ASSERT_TRUE(boxes[i]->Answered()) << "box " << i;
    ExpectErrorBox(*boxes[i], "Load Maze error!", Window(), "bad line " + std::to_string(i + 2));
  }
  ASSERT_TRUE(boxes.back()->Answered());
  ExpectErrorBox(*boxes.back(),
                 "Load Maze error! Too many bad lines: the load stopped at line 101.", Window(),
                 "the last box");
  Rows expected = Uniform('0');
  expected[0] = row0;
  EXPECT_EQ(Picture(Model().MazeGrid), Picture(expected));
}

TEST_F(FileCommandsTest, EveryFailureShowsItsBoxAndChangesNothing) {
  const std::string old_bytes = "the old file\r\n";
  struct Case {
    const char* what;
    int button;
    std::string path;
    const char* text;
    bool replace_prompt;  // the save dialog asks before it takes an existing file
    bool old_file;        // `path` holds old_bytes before
    bool size_limit;
    bool repaints;
  };
  const Case cases[] = {
      {"Load Maze of a name that no file can be opened on", IDC_LOAD_MAZE, dir_ / "socket.maze",
       "Load Maze error!", false, false, false, true},
      // It opens, but its first read fails: nothing is mapped at address 0.
      {"Load Maze of a file that cannot be read", IDC_LOAD_MAZE, "/proc/self/mem",
       "Load Maze error!", false, false, false, true},
      // Reading stops at the byte bound instead of filling the memory.
      {"Load Maze of a device without end", IDC_LOAD_MAZE, "/dev/zero", "Load Maze error!", false,
       false, false, true},
      {"Save Maze into a folder that does not exist", IDC_SAVE_MAZE, dir_ / "missing/board.maze",
       "Save Maze error!", false, false, false, false},
      {"Save Maze over a file, past the file size limit", IDC_SAVE_MAZE, dir_ / "old.maze",
       "Save Maze error!", true, true, true, false},
      {"Save Weights through a link to a full device", IDC_SAVE_WEIGHTS, dir_ / "full.wei",
       "Save Weights error!", true, false, false, false},
      {"Save Weights over a file, past the file size limit", IDC_SAVE_WEIGHTS, dir_ / "old.wei",
       "Save Weights error!", true, true, true, false},
  };
  BindSocket(dir_ / "socket.maze");
  // Through a name with the suffix, which the save dialog would add to "full".
  fs::create_symlink("/dev/full", dir_.path() / "full.wei");
  Draw({4, 4});
  for (const Case& c : cases) {
    if (c.old_file) WriteBytes(c.path, old_bytes);
    const std::vector<std::string> names = dir_.Names();
    const core::Model before = Model();
    platform::seams::InvalidationRecorder invalidations;

    FileDialogAnswer answer(c.path);
    std::optional<MessageBoxAnswer> replace;
    if (c.replace_prompt) replace.emplace(IDOK);
    MessageBoxAnswer error;
    {
      std::optional<FileSizeLimit> limit;
      if (c.size_limit) limit.emplace(100);
      Click(c.button);
    }
    ASSERT_TRUE(error.Answered()) << c.what;
    ExpectErrorBox(error, c.text, Window(), c.what);

    ExpectModelIs(before, c.what);
    if (c.old_file) {
      EXPECT_EQ(ReadBytes(c.path), old_bytes) << c.what;
    }
    EXPECT_EQ(dir_.Names(), names) << c.what << ": nothing new is left behind";
    const auto records = invalidations.Take();
    if (c.repaints) {
      ASSERT_EQ(records.size(), 1u) << c.what;
      EXPECT_EQ(records[0].erase, TRUE) << c.what;
    } else {
      EXPECT_TRUE(records.empty()) << c.what;
    }
  }
}

TEST_F(FileCommandsTest, SaveWeightsWritesTheRobotsMapAtStartAndAfterARun) {
  platform::seams::InvalidationRecorder invalidations;
  Choose(IDC_SAVE_WEIGHTS, dir_ / "start");
  EXPECT_TRUE(invalidations.Take().empty()) << "a save does not repaint";
  const std::string at_start = ReadBytes(dir_ / "start.wei");
  EXPECT_EQ(at_start.size(), 784u);
  EXPECT_EQ(at_start, WeightsBytes([](int x, int y) { return x == 12 && y == 3 ? 0x00 : 0xFE; }));

  // A whole run on the empty board, ticked by hand through both passes.
  MessageBoxAnswer solved;
  MessageBoxAnswer completed;
  Click(IDC_START);
  for (int tick = 0; tick < 100 && !completed.Answered(); ++tick)
    platform::seams::DeliverTimer(dlg_, SOLVER_TIMER_ID);
  ASSERT_TRUE(completed.Answered());
  ASSERT_EQ(completed.Record().text, "The optimized path is completed!");

  Choose(IDC_SAVE_WEIGHTS, dir_ / "after run.wei");
  const std::string after_run = ReadBytes(dir_ / "after run.wei");
  EXPECT_EQ(after_run.substr(0, after_run.find("\r\n")),
            "0F|0E|0D|0C|0B|0A|09|08|07|06|05|04|03|04|05|06");
  EXPECT_EQ(after_run.substr(after_run.rfind("\r\n", after_run.size() - 3) + 2, 2), "18")
      << "24 steps from the start cell";
  EXPECT_EQ(after_run,
            WeightsBytes([](int x, int y) { return std::abs(x - 12) + std::abs(y - 3); }));
}

TEST_F(FileCommandsTest, AMazeLoadedDuringARunIsWhatTheNextTickSenses) {
  const Cell learnt{1, 14};
  Draw(learnt);
  Click(IDC_START);
  // The ticks come only by hand, so the robot is where the test left it when
  // the load's file dialog runs the event loop.
  dlg_.KillTimer(SOLVER_TIMER_ID);
  for (int tick = 0; tick < 3; ++tick) platform::seams::DeliverTimer(dlg_, SOLVER_TIMER_ID);
  ASSERT_EQ(Model().WeightGrid[core::CellIndex(learnt)], core::CELL_OBSTACLE)
      << "the robot passed next to it";

  const Cell robot = Model().RobotCell;
  const Cell ahead = core::Step(robot, Model().Heading);
  ASSERT_TRUE(core::IsOnBoard(ahead));
  Rows loaded = Uniform('0');
  loaded[static_cast<std::size_t>(ahead.y)][static_cast<std::size_t>(ahead.x)] = '1';
  const std::string path = dir_ / "ahead.maze";
  WriteBytes(path, MazeBytes(loaded));

  const core::Grid weights = Model().WeightGrid;
  platform::seams::TimerRecorder timers;
  Choose(IDC_LOAD_MAZE, path);
  EXPECT_TRUE(timers.Take().empty()) << "the load leaves the timer alone";
  EXPECT_TRUE(core::Running(Model()));
  EXPECT_EQ(dlg_.GetTimerId(), SOLVER_TIMER_ID);
  EXPECT_TRUE(platform::seams::Control(dlg_, IDC_STOP).enabled);
  EXPECT_EQ(Model().RobotCell, robot);
  EXPECT_EQ(Model().WeightGrid, weights) << "the robot has not sensed the new maze yet";
  EXPECT_EQ(Picture(Model().MazeGrid), Picture(loaded));

  platform::seams::DeliverTimer(dlg_, SOLVER_TIMER_ID);
  EXPECT_EQ(Model().WeightGrid[core::CellIndex(ahead)], core::CELL_OBSTACLE);
  EXPECT_EQ(Model().WeightGrid[core::CellIndex(learnt)], core::CELL_OBSTACLE)
      << "what the robot learnt stays, though the new maze has no obstacle there";
  EXPECT_NE(Model().RobotCell, ahead);
  EXPECT_EQ(Picture(Model().MazeGrid), Picture(loaded)) << "a tick never edits the maze";
  Click(IDC_STOP);
}

}  // namespace

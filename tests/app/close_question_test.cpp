// Closing the window with a changed maze asks whether to save it first:
// Save goes through Save Maze, Discard closes, Cancel keeps the window; a
// maze as it was loaded, saved or shown at start closes at once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/kestrune_dlg.h"
#include "platform/testing/answer.h"
#include "platform/testing/desktop.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/input.h"
#include "platform/testing/inspect.h"
#include "tests/support/maze_text.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::seams::BoxIcon;
using platform::seams::FileDialogAnswer;
using platform::seams::MessageBoxAnswer;
using test_support::MazeBytes;
using test_support::ObstaclesOf;
using test_support::ReadBytes;
using test_support::RowsWith;
using test_support::TempDir;
using test_support::WriteBytes;

// Runs the dialog modally and drives it from a lambda that changes the maze, arms answers for the
// boxes it expects and closes the window. An answer has to be armed before the step that opens its
// box, and its record is read while it is still in scope. The tests cover the answers to the
// question, the keys that close the window, and which mazes count as changed.
constexpr const char* kQuestion = "Save the maze before closing?";

// An obstacle in cell (1, 0) of the dialog at its first size (cells of 20 pixels).
void Edit(CWnd& dlg) {
  // The board starts at x 160, so (185 - 160) / 20 gives column 1 and 5 / 20 row 0. What the click
  // does depends on the mode: in remove mode the same call opens the cell again.
  platform::seams::MouseDown(dlg, 185, 5);
  platform::seams::MouseUp(dlg, 185, 5);
}

void Close(CWnd& dlg) { platform::seams::CloseWindow(dlg); }

TEST(CloseQuestion, EachAnswerToTheQuestionAfterAnEdit) {
  TempDir dir;
  struct Case {
    const char* what;
    int press;                        // the answer to the question
    // Without a value no file dialog is expected; an empty string stands for cancelling it, and a
    // path for choosing that file.
    std::optional<std::string> file;  // the Save Maze file dialog's answer, when it comes
    bool closes;
  };
  const Case cases[] = {
      {"Discard", IDNO, std::nullopt, true},
      {"Cancel", IDCANCEL, std::nullopt, false},
      {"Save to a file", IDOK, dir / "saved.maze", true},
      {"Save, its file dialog cancelled", IDOK, std::optional<std::string>(""), false},
      {"Save to a folder that is not there", IDOK, dir / "no/such.maze", false},
  };
  for (const Case& c : cases) {
    CKestruneDlg dlg;
    bool open_after = false;
    std::vector<std::string> buttons;
    std::string text;
    BoxIcon icon = BoxIcon::None;
    const INT_PTR result = platform::seams::RunModal(dlg, [&] {
      Edit(dlg);
      MessageBoxAnswer question(c.press);
      // Optionals, so that only the cases that expect these boxes arm them, yet the answers
      // outlive the if block and are still there during Close.
      std::optional<FileDialogAnswer> file;
      std::optional<MessageBoxAnswer> save_error;
      if (c.file) {
        file.emplace(c.file->empty() ? std::nullopt : c.file);
        // Saving to the missing folder fails with a message box of its own, which needs a second
        // answer besides the question's.
        if (c.file->find("/no/") != std::string::npos) save_error.emplace();
      }
      Close(dlg);
      text = question.Record().text;
      buttons = question.Record().buttons;
      icon = question.Record().icon;
      open_after = platform::seams::IsOpen(dlg);
      // The maze still counts as changed after a cancelled or failed save, so a second close asks
      // again, and Discard then ends the modal run. That is why IDCANCEL is expected below even
      // for the cases where the first close kept the window.
      if (open_after) {
        MessageBoxAnswer discard(IDNO);
        Close(dlg);
      }
    });
    EXPECT_EQ(result, IDCANCEL) << c.what;
    EXPECT_EQ(text, kQuestion) << c.what;
    EXPECT_THAT(buttons, ::testing::UnorderedElementsAre("Save", "Discard", "Cancel")) << c.what;
    EXPECT_EQ(icon, BoxIcon::Question) << c.what;
    EXPECT_EQ(open_after, !c.closes) << c.what;
  }
  EXPECT_EQ(ReadBytes(dir / "saved.maze"), MazeBytes(RowsWith({{1, 0}}))) << "Save wrote the maze";
}

TEST(CloseQuestion, EscapeAndEnterAskToo) {
  const std::vector<std::function<void(CWnd&)>> closes = {
      [](CWnd& w) { platform::seams::PressKey(w, platform::seams::Key::Escape); },
      [](CWnd& w) {
        // Enter with the board focused: no push button has the focus.
        for (int i = 0; i < 20 && !platform::seams::Control(w, IDC_BOARD).has_focus; ++i)
          platform::seams::PressKey(w, platform::seams::Key::Tab);
        platform::seams::PressKey(w, platform::seams::Key::Return);
      },
  };
  for (const auto& close : closes) {
    CKestruneDlg dlg;
    std::string text;
    const INT_PTR result = platform::seams::RunModal(dlg, [&] {
      Edit(dlg);
      MessageBoxAnswer question(IDNO);
      close(dlg);
      text = question.Record().text;
    });
    EXPECT_NE(result, platform::seams::IDABORT);
    EXPECT_EQ(text, kQuestion);
  }
}

// The maze as it was shown at start, loaded or saved closes at once: no box
// is armed, so any question would fail the test.
TEST(CloseQuestion, AnUnchangedMazeClosesAtOnce) {
  TempDir dir;
  const std::string file = dir / "a.maze";
  WriteBytes(file, MazeBytes(RowsWith({{4, 4}})));
  const std::vector<std::pair<const char*, std::function<void(CKestruneDlg&)>>> cases = {
      {"nothing done", [](CKestruneDlg&) {}},
      {"an edit undone",
       [](CKestruneDlg& dlg) {
         // Both calls click the same cell, first in put mode and then in remove mode, so the maze
         // ends as it began: what counts is what the maze holds, not whether it was edited.
         Edit(dlg);
         platform::seams::ClickControl(dlg, IDC_REMOVE_OBSTACLE);
         Edit(dlg);
       }},
      {"a load",
       [&](CKestruneDlg& dlg) {
         FileDialogAnswer open(file);
         platform::seams::ClickControl(dlg, IDC_LOAD_MAZE);
       }},
      {"an edit, then a save",
       [&](CKestruneDlg& dlg) {
         Edit(dlg);
         FileDialogAnswer save(dir / "b.maze");
         platform::seams::ClickControl(dlg, IDC_SAVE_MAZE);
       }},
      {"an edit, then a drop",
       [&](CKestruneDlg& dlg) {
         Edit(dlg);
         // The drop replaces the edited maze with no box armed, so neither it nor the close may
         // ask.
         platform::seams::DropFiles(dlg, {file}, 300, 100);
       }},
  };
  for (const auto& [what, act] : cases) {
    CKestruneDlg dlg;
    const INT_PTR result = platform::seams::RunModal(dlg, [&] {
      act(dlg);
      Close(dlg);
    });
    EXPECT_EQ(result, IDCANCEL) << what;
  }
}

TEST(CloseQuestion, ALoadedMazeThatIsChangedAsks) {
  TempDir dir;
  const std::string file = dir / "a.maze";
  // One obstacle, so that Clear All Obs has something to remove; on an empty maze it would change
  // nothing.
  WriteBytes(file, MazeBytes(RowsWith({{4, 4}})));
  const std::vector<std::pair<const char*, std::function<void(CKestruneDlg&)>>> changes = {
      {"an edit", [](CKestruneDlg& dlg) { Edit(dlg); }},
      {"Random Maze",
       [](CKestruneDlg& dlg) { platform::seams::ClickControl(dlg, IDC_RANDOM_MAZE); }},
      {"Clear All Obs",
       [](CKestruneDlg& dlg) { platform::seams::ClickControl(dlg, IDC_CLEAR_ALL); }},
  };
  for (const auto& [what, change] : changes) {
    CKestruneDlg dlg;
    std::string text;
    platform::seams::RunModal(dlg, [&] {
      {
        FileDialogAnswer open(file);
        platform::seams::ClickControl(dlg, IDC_LOAD_MAZE);
      }
      // Shows that the load took effect; without it the question could come from a change to the
      // maze shown at start.
      ASSERT_EQ(ObstaclesOf(dlg.GetModel().MazeGrid), "(4,4)");
      change(dlg);
      MessageBoxAnswer question(IDNO);
      Close(dlg);
      text = question.Record().text;
    });
    EXPECT_EQ(text, kQuestion) << what;
  }
}

}  // namespace

// The file dialogs: filters, flags, the chosen path's bytes, cancelling.
#include "platform/file_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/private/file_filters.h"
#include "platform/testing/answer.h"
#include "platform/testing/dialogs.h"
#include "probe_dialog.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::seams::FileDialogAnswer;
using platform::seams::FileDialogKind;

// Pairs of a display text and its patterns, every field closed by a bar. The second pair's "*.*"
// has to come out as Qt's "*", because in Qt "*.*" would ask for a dot in the name.
constexpr const char* kMazeFilter = "Maze files (*.maze)|*.maze|All files (*.*)|*.*|";

TEST(FileDialog, FrameworkFiltersBecomeQtNameFilters) {
  struct Case {
    const char* what;
    const char* filter;
    std::vector<std::string> expected;
  };
  // The field after the bar decides the patterns: "Weights (*.txt)|*.wei|" gives "Weights
  // (*.wei)". Several patterns are split by ";" on the way in and by blanks on the way out. A null
  // filter gives an empty list, just as "" does.
  const Case cases[] = {
      {"the maze filter", kMazeFilter, {"Maze files (*.maze)", "All files (*)"}},
      {"patterns outside the text replace those in it",
       "Weights (*.txt)|*.wei|",
       {"Weights (*.wei)"}},
      {"a text without patterns gets them", "Text|*.txt;*.log|", {"Text (*.txt *.log)"}},
      {"no final bar", "Maze files (*.maze)|*.maze", {"Maze files (*.maze)"}},
      {"a text without patterns after it is dropped", "Maze files (*.maze)|", {}},
      {"empty", "", {}},
      {"none", nullptr, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::NameFiltersOf(c.filter), c.expected) << c.what;
}

// The dialog is up before each test body runs, so that the file dialogs have a real window as
// their owner.
class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::seams::ShowDialog(dlg_); }
  void TearDown() override { platform::seams::DestroyDialog(dlg_); }

  test_support::TempDir dir_;
  // A reference into dir_, which therefore has to be declared before it.
  const std::filesystem::path& folder_ = dir_.path();
  probe::CProbeDlg dlg_;
};

TEST_F(FileDialogTest, OpenTakesAnExistingFileAndGivesItsExactBytes) {
  // The name holds characters beyond ASCII: in UTF-8 the accented e takes two bytes and the dash
  // three. A conversion through another encoding would show in the comparison of paths below.
  const std::filesystem::path file = folder_ / u8"Lab\u00e9rinthe \u2014 1.maze";
  std::ofstream(file) << "0\n";
  // The answer has to be in place before DoModal, which does not return until the dialog is
  // closed.
  FileDialogAnswer answer(file.string());
  CFileDialog dialog(TRUE, nullptr, nullptr,
                     OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST | OFN_EXPLORER,
                     kMazeFilter, &dlg_);
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetPathName(), file.string());
  EXPECT_TRUE(std::ifstream(dialog.GetPathName()).good());
  const auto& record = answer.Record();
  EXPECT_EQ(record.kind, FileDialogKind::Open);
  EXPECT_TRUE(record.existing_file_only);
  EXPECT_EQ(record.default_suffix, "");
  EXPECT_EQ(record.name_filters,
            (std::vector<std::string>{"Maze files (*.maze)", "All files (*)"}));
  EXPECT_TRUE(record.application_modal);
  EXPECT_EQ(record.owner, dlg_.GetSafeHwnd());
}

TEST_F(FileDialogTest, SaveAddsTheDefaultSuffixAndAsksBeforeReplacing) {
  // The answer has no suffix, so "new" has to come back as "new.maze". The extension is passed
  // with its dot and recorded without it.
  FileDialogAnswer answer((folder_ / "new").string());
  CFileDialog dialog(FALSE, ".maze", nullptr, OFN_OVERWRITEPROMPT | OFN_EXPLORER, kMazeFilter,
                     &dlg_);
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetPathName(), (folder_ / "new.maze").string());
  EXPECT_EQ(answer.Record().kind, FileDialogKind::Save);
  EXPECT_EQ(answer.Record().default_suffix, "maze");
  EXPECT_TRUE(answer.Record().confirm_overwrite);

  // The first answer is already used up, so the second dialog takes this one. Without
  // OFN_OVERWRITEPROMPT the dialog must not ask before replacing.
  FileDialogAnswer quiet((folder_ / "other.wei").string());
  CFileDialog no_prompt(FALSE, ".wei", nullptr, OFN_EXPLORER, nullptr, &dlg_);
  ASSERT_EQ(no_prompt.DoModal(), IDOK);
  EXPECT_FALSE(quiet.Record().confirm_overwrite);
}

TEST_F(FileDialogTest, ReplacingAnExistingFileNeedsTheUsersYes) {
  const std::filesystem::path file = folder_ / "old.maze";
  std::ofstream(file) << "0\n";
  FileDialogAnswer answer(file.string());
  // The file exists, so a message box follows the file dialog's answer. Both answers must be
  // waiting before DoModal starts.
  platform::seams::MessageBoxAnswer replace(IDOK);
  CFileDialog dialog(FALSE, ".maze", nullptr, OFN_OVERWRITEPROMPT | OFN_EXPLORER, kMazeFilter,
                     &dlg_);
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetPathName(), file.string());
  EXPECT_NE(replace.Record().text.find("old.maze"), std::string::npos) << replace.Record().text;
}

TEST_F(FileDialogTest, CancelGivesIdCancelAndNoPath) {
  // An empty optional stands for the user cancelling.
  FileDialogAnswer answer(std::nullopt);
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, kMazeFilter, &dlg_);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.GetPathName(), "");
  // Shows that IDCANCEL came from the scripted cancel and not from a dialog that failed to open.
  EXPECT_TRUE(answer.Answered());
}

}  // namespace

// The control strip with the Show Map check box and the Speed list: the
// controls of the strip keep their places, the new ones fit below them without
// overlapping anything, and Tab reaches them last.
#include "app/kestrune_dlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/answer.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/input.h"
#include "platform/testing/inspect.h"
#include "platform/testing/layout.h"
#include "render/board_geometry.h"

namespace {

using platform::ControlKind;

struct Placed {
  int id;
  ControlKind kind;
  const char* text;
  int x, y, cx, cy;  // dialog units
};

// The strip as the program has always had it.
constexpr Placed kStrip[] = {
    {IDC_STATIC, ControlKind::GroupBox, "Mouse Click Operation", 7, 7, 85, 58},
    {IDC_PUT_OBSTACLE, ControlKind::AutoRadioButton, "Put Obstacle", 15, 26, 57, 10},
    {IDC_REMOVE_OBSTACLE, ControlKind::AutoRadioButton, "Remove Obstacle", 15, 42, 72, 10},
    {IDC_START, ControlKind::PushButton, "Start", 7, 71, 50, 14},
    {IDC_STOP, ControlKind::PushButton, "Stop", 7, 87, 50, 14},
    {IDC_CLEAR_ALL, ControlKind::PushButton, "Clear All Obs", 7, 105, 50, 14},
    {IDC_LOAD_MAZE, ControlKind::PushButton, "Load Maze", 7, 123, 50, 14},
    {IDC_SAVE_MAZE, ControlKind::PushButton, "Save Maze", 7, 141, 50, 14},
    {IDC_SAVE_WEIGHTS, ControlKind::PushButton, "Save Weights", 7, 158, 50, 14},
};

bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

std::string Describe(const platform::seams::ControlInfo& c) {
  return "\"" + c.text + "\" (" + std::to_string(c.id) + ") at " + std::to_string(c.rect.left) +
         "," + std::to_string(c.rect.top) + " to " + std::to_string(c.rect.right) + "," +
         std::to_string(c.rect.bottom);
}

class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(platform::seams::ShowDialog(dlg_)); }
  void TearDown() override { platform::seams::DestroyDialog(dlg_); }

  // As the layer places a control: its corner and its size each in pixels.
  RECT Pixels(int x, int y, int cx, int cy) {
    const RECT corner = platform::seams::MapDialogRect(dlg_, RECT{x, y, x, y});
    const RECT size = platform::seams::MapDialogRect(dlg_, RECT{0, 0, cx, cy});
    return RECT{corner.left, corner.top, corner.left + size.right, corner.top + size.bottom};
  }

  CKestruneDlg dlg_;
};

TEST_F(LayoutTest, TheStripsControlsKeepTheirPlacesSizesTextsAndOrder) {
  const auto controls = platform::seams::Controls(dlg_);
  ASSERT_GE(controls.size(), std::size(kStrip));
  for (std::size_t i = 0; i < std::size(kStrip); ++i) {
    const Placed& want = kStrip[i];
    const auto& got = controls[i];
    EXPECT_EQ(got.id, want.id) << want.text;
    EXPECT_EQ(got.kind, want.kind) << want.text;
    EXPECT_EQ(got.text, want.text);
    const RECT rect = Pixels(want.x, want.y, want.cx, want.cy);
    EXPECT_EQ(got.rect.left, rect.left) << want.text;
    EXPECT_EQ(got.rect.top, rect.top) << want.text;
    EXPECT_EQ(got.rect.bottom, rect.bottom) << want.text;
    if (want.kind == ControlKind::AutoRadioButton) {
      EXPECT_GE(got.rect.right, rect.right) << want.text << " grows to its text, never shrinks";
    } else {
      EXPECT_EQ(got.rect.right, rect.right) << want.text;
    }
  }
  const auto window = platform::seams::Window(dlg_);
  const RECT dialog = Pixels(0, 0, 401, 200);
  EXPECT_EQ(window.client_width, dialog.right);
  EXPECT_EQ(window.client_height, dialog.bottom);
}

TEST_F(LayoutTest, TheNewControlsFitBelowSaveWeightsWithoutOverlappingAnything) {
  const auto controls = platform::seams::Controls(dlg_);
  const auto index_of = [&](int id) {
    std::size_t i = 0;
    while (i < controls.size() && controls[i].id != id) ++i;
    return i;
  };
  const std::size_t at = index_of(IDC_SHOW_MAP);
  ASSERT_GE(at, std::size(kStrip)) << "after the strip's controls";
  ASSERT_LT(at + 2, controls.size());
  const auto& show_map = controls[at];
  const auto& label = controls[at + 1];  // the label just before the list it names
  const auto& speed = controls[at + 2];
  EXPECT_EQ(show_map.id, IDC_SHOW_MAP);
  EXPECT_EQ(show_map.kind, ControlKind::AutoCheckBox);
  EXPECT_EQ(show_map.text, "Show Map");
  EXPECT_EQ(label.id, IDC_SPEED_LABEL);
  EXPECT_EQ(label.kind, ControlKind::Static);
  EXPECT_EQ(label.text, "Speed");
  EXPECT_EQ(speed.id, IDC_SPEED);
  EXPECT_EQ(speed.kind, ControlKind::ComboBox);

  // Below "Save Weights", left of the board and of the push buttons' right
  // neighbours, inside the client area.
  const RECT area = Pixels(7, 174, 88, 26);
  const auto window = platform::seams::Window(dlg_);
  for (const auto* added : {&show_map, &label, &speed}) {
    EXPECT_TRUE(added->visible) << Describe(*added);
    EXPECT_TRUE(Inside(added->rect, area)) << Describe(*added);
    EXPECT_LE(added->rect.right, render::PANEL_WIDTH) << Describe(*added);
    EXPECT_LE(added->rect.bottom, window.client_height) << Describe(*added);
  }
  for (std::size_t i = 0; i < controls.size(); ++i) {
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      const auto& a = controls[i];
      const auto& b = controls[j];
      // The radio buttons stand in their group box (and the wider one of
      // them may reach past its edge, as it grows to its text).
      if (a.kind == ControlKind::GroupBox && b.kind == ControlKind::AutoRadioButton) continue;
      EXPECT_FALSE(Overlap(a.rect, b.rect)) << Describe(a) << " and " << Describe(b);
    }
  }
  for (const auto* added : {&show_map, &label, &speed})
    EXPECT_TRUE(platform::seams::TextFits(dlg_, added->id)) << Describe(*added) << " reads whole";
}

TEST_F(LayoutTest, PauseStepAndTranscriptStandUnderRobotInTheStripAndReadWhole) {
  const auto robot = platform::seams::Control(dlg_, IDC_ROBOT);
  int top = robot.rect.bottom;
  for (const int id : {IDC_PAUSE, IDC_STEP, IDC_TRANSCRIPT}) {
    const auto button = platform::seams::Control(dlg_, id);
    EXPECT_EQ(button.rect.left, robot.rect.left) << Describe(button);
    EXPECT_GE(button.rect.top, top) << Describe(button) << " below the one before";
    EXPECT_LE(button.rect.right, render::PANEL_WIDTH) << Describe(button);
    EXPECT_TRUE(platform::seams::TextFits(dlg_, id)) << Describe(button) << " reads whole";
    top = button.rect.bottom;
  }
  // Pause's other text, while the run is paused.
  platform::seams::ClickControl(dlg_, IDC_START);
  platform::seams::ClickControl(dlg_, IDC_PAUSE);
  EXPECT_EQ(platform::seams::Control(dlg_, IDC_PAUSE).text, "Resume");
  EXPECT_TRUE(platform::seams::TextFits(dlg_, IDC_PAUSE));
  platform::seams::ClickControl(dlg_, IDC_STOP);
}

TEST_F(LayoutTest, TabReachesShowMapAndThenSpeedAfterTheStripsControls) {
  const std::vector<int> order = platform::seams::TabOrder(dlg_);
  const std::vector<int> expected = {
      IDC_PUT_OBSTACLE, IDC_REMOVE_OBSTACLE, IDC_START,        IDC_STOP,     IDC_CLEAR_ALL,
      IDC_LOAD_MAZE,    IDC_SAVE_MAZE,       IDC_SAVE_WEIGHTS, IDC_SHOW_MAP, IDC_SPEED,
      IDC_RANDOM_MAZE,  IDC_ROBOT,           IDC_PAUSE,        IDC_STEP,     IDC_TRANSCRIPT,
      IDC_BOARD};
  EXPECT_EQ(order, expected);
  EXPECT_TRUE(platform::seams::Control(dlg_, IDC_SHOW_MAP).tab_focus);
  EXPECT_TRUE(platform::seams::Control(dlg_, IDC_SPEED).tab_focus);
}

}  // namespace

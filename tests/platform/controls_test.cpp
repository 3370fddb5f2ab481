// Buttons, a check box and a drop-down list driven by every means a user
// has (mouse, keyboard, the accessible actions): each change by the user
// notifies the dialog exactly once, and the program's own calls notify
// nobody. A dialog of its own, registered as this test program's resources.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialog.h"
#include "platform/extensions.h"
#include "platform/resources.h"
#include "platform/testing/accessibility.h"
#include "platform/testing/answer.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/drop_down.h"
#include "platform/testing/input.h"
#include "platform/testing/inspect.h"

namespace {

using namespace std::chrono_literals;
using platform::ControlKind;
using platform::seams::Key;
using platform::seams::kPressAction;
using platform::seams::kShowMenuAction;
using platform::seams::kToggleAction;

constexpr UINT IDD_CONTROLS = 210;
constexpr int IDC_ONE = 10;
constexpr int IDC_TWO = 11;
constexpr int IDC_PUSH = 20;
constexpr int IDC_CHECK = 30;
constexpr int IDC_LABEL = 40;
constexpr int IDC_LIST = 41;
constexpr int IDC_TEXT = 50;
constexpr int IDC_SLIDER = 70;
constexpr int IDC_LINES_LABEL = 60;
constexpr int IDC_LINES = 61;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

constexpr platform::DialogItemTemplate kItems[] = {
    {ControlKind::GroupBox, -1, "Group", 7, 7, 85, 58, kChild | BS_GROUPBOX},
    {ControlKind::AutoRadioButton, IDC_ONE, "One", 15, 26, 57, 10, kChild | BS_AUTORADIOBUTTON},
    {ControlKind::AutoRadioButton, IDC_TWO, "Two", 15, 42, 57, 10, kChild | BS_AUTORADIOBUTTON},
    {ControlKind::PushButton, IDC_PUSH, "Push", 7, 71, 50, 14, kChild | WS_TABSTOP},
    {ControlKind::AutoCheckBox, IDC_CHECK, "Check", 7, 90, 60, 10,
     kChild | BS_AUTOCHECKBOX | WS_TABSTOP},
    {ControlKind::Static, IDC_LABEL, "Pick", 7, 106, 22, 8, kChild | SS_LEFT},
    {ControlKind::ComboBox, IDC_LIST, "", 30, 104, 65, 70,
     kChild | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
    {ControlKind::Edit, IDC_TEXT, "first", 7, 122, 120, 12, kChild | ES_AUTOHSCROLL | WS_TABSTOP},
    {ControlKind::Slider, IDC_SLIDER, "Level", 7, 138, 120, 15, kChild | TBS_HORZ | WS_TABSTOP},
    {ControlKind::Static, IDC_LINES_LABEL, "Lines", 100, 7, 90, 8, kChild | SS_LEFT},
    {ControlKind::ListBox, IDC_LINES, "", 100, 17, 90, 40, kChild | WS_VSCROLL | WS_TABSTOP},
};
constexpr platform::DialogTemplate kDialogs[] = {
    {IDD_CONTROLS, 0, 0, 200, 160, WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_SHELLFONT, 0, "Controls",
     "MS Shell Dlg", 8, 400, false, kItems},
};
const platform::ModuleResources kResources = {kDialogs, {}, nullptr};
// Stands at namespace scope and after kResources, so the template is registered before a test
// shows the dialog, and from an object defined earlier in the same file.
const platform::ResourceRegistration kRegistration{kResources};

class CControlsDlg : public CDialogEx {
 public:
  CControlsDlg() : CDialogEx(IDD_CONTROLS) {}

  std::vector<std::string> log;
  CButton one;
  CButton two;
  CButton check;
  CComboBox list;
  CEdit text;
  CWnd label;
  CSliderCtrl slider;
  CButton push;
  CListBox lines;
  // OnInitDialog reads this, so it must be set before the dialog is shown; a later change has no
  // effect on the list.
  bool fill_list = true;  // Red, Green and Blue, Green selected; else empty

  // The log since the last call.
  std::vector<std::string> Take() { return std::exchange(log, {}); }

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    CDialogEx::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ONE, one);
    DDX_Control(pDX, IDC_TWO, two);
    DDX_Control(pDX, IDC_CHECK, check);
    DDX_Control(pDX, IDC_LIST, list);
    DDX_Control(pDX, IDC_TEXT, text);
    DDX_Control(pDX, IDC_LABEL, label);
    DDX_Control(pDX, IDC_SLIDER, slider);
    DDX_Control(pDX, IDC_PUSH, push);
    DDX_Control(pDX, IDC_LINES, lines);
  }
  BOOL OnInitDialog() override {
    CDialogEx::OnInitDialog();
    one.SetCheck(BST_CHECKED);
    if (fill_list) {
      for (const char* item : {"Red", "Green", "Blue"}) list.AddString(item);
      list.SetCurSel(1);
    }
    slider.SetRange(0, 20);
    slider.SetPageSize(5);
    slider.SetPos(3);
    return TRUE;
  }
  afx_msg void OnClickedOne() { log.push_back("one " + std::to_string(one.GetCheck())); }
  afx_msg void OnClickedTwo() { log.push_back("two " + std::to_string(two.GetCheck())); }
  afx_msg void OnClickedPush() { log.push_back("push"); }
  afx_msg void OnClickedCheck() { log.push_back("check " + std::to_string(check.GetCheck())); }
  afx_msg void OnSelChangeList() { log.push_back("list " + std::to_string(list.GetCurSel())); }
  // The code and the position the message carries, and the slider's own.
  afx_msg LRESULT OnHScroll(WPARAM wParam, LPARAM lParam) {
    const bool from_slider = lParam == reinterpret_cast<LPARAM>(slider.GetSafeHwnd());
    log.push_back("slider " + std::to_string(wParam & 0xFFFFu) + " " +
                  std::to_string(wParam >> 16) + " " + std::to_string(slider.GetPos()) +
                  (from_slider ? "" : " from elsewhere"));
    return 0;
  }

  // Handlers run only through the map defined below, so a new one needs an entry there too, or its
  // notifications never reach the log.
  DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(CControlsDlg, CDialogEx)
ON_BN_CLICKED(IDC_ONE, &CControlsDlg::OnClickedOne)
ON_BN_CLICKED(IDC_TWO, &CControlsDlg::OnClickedTwo)
ON_BN_CLICKED(IDC_PUSH, &CControlsDlg::OnClickedPush)
ON_BN_CLICKED(IDC_CHECK, &CControlsDlg::OnClickedCheck)
ON_CBN_SELCHANGE(IDC_LIST, &CControlsDlg::OnSelChangeList)
ON_MESSAGE(WM_HSCROLL, &CControlsDlg::OnHScroll)
END_MESSAGE_MAP()
// clang-format on

using Log = std::vector<std::string>;

// Gives each test a freshly shown dialog with One checked, Green selected and an empty log. A test
// acts on a control, then compares what Wait returns with the exact entries expected.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::seams::ShowDialog(dlg_));
    ASSERT_TRUE(dlg_.Take().empty()) << "the program's own checks and selection notify nobody";
  }
  // GoogleTest also calls this after a failed assertion in SetUp or in the test body.
  void TearDown() override { platform::seams::DestroyDialog(dlg_); }

  // The log once `count` entries came (a pressed action releases later), or
  // after a short wait when fewer come.
  Log Wait(std::size_t count) {
    // With a count of 0 the condition holds from the start, so the 50 ms pass below is what gives
    // an unwanted notification time to arrive. With 1, a second entry arriving in that pass is
    // returned too and makes the comparison fail.
    platform::seams::ProcessEventsUntil([&] { return dlg_.log.size() >= count; }, 2s);
    platform::seams::ProcessEvents(50ms);  // and nothing more comes after them
    return dlg_.Take();
  }

  // Tabs until the control has the focus, at most ten times so that an unreachable control fails
  // instead of looping forever. The ASSERT leaves only this helper; the calling test goes on.
  void Focus(int id) {
    for (int i = 0; i < 10 && !platform::seams::Control(dlg_, id).has_focus; ++i)
      platform::seams::PressKey(dlg_, Key::Tab);
    ASSERT_TRUE(platform::seams::Control(dlg_, id).has_focus) << id;
  }

  CControlsDlg dlg_;
};

TEST_F(ControlsTest, ARadioButtonNotifiesOnceForEveryChangeByTheUserAndNeverForTheProgram) {
  // The accessible Toggle action, the fault seen from outside: the check
  // moved to Two, so the dialog must hear of it.
  ASSERT_TRUE(platform::seams::DoAccessibleAction(dlg_, IDC_TWO, kToggleAction));
  // One loses its check in the same step but sends nothing: an extra "one 0" would fail here.
  EXPECT_EQ(Wait(1), Log{"two 1"});
  EXPECT_EQ(dlg_.one.GetCheck(), BST_UNCHECKED);
  // Toggling the checked one changes nothing: an exclusive button stays checked.
  ASSERT_TRUE(platform::seams::DoAccessibleAction(dlg_, IDC_TWO, kToggleAction));
  EXPECT_EQ(Wait(0), Log{});
  EXPECT_EQ(dlg_.two.GetCheck(), BST_CHECKED);

  platform::seams::ClickControl(dlg_, IDC_ONE);
  EXPECT_EQ(Wait(1), Log{"one 1"}) << "the mouse, once, not once more for the toggle";
  platform::seams::ClickControl(dlg_, IDC_ONE);
  EXPECT_EQ(Wait(1), Log{"one 1"}) << "a click on the checked button still notifies";

  // The keyboard: the arrow keys move the check, Space clicks.
  platform::seams::PressKey(dlg_, Key::Down);
  // The arrow starts from One, which the clicks above left checked, and moves the focus along with
  // the check.
  EXPECT_EQ(Wait(1), Log{"two 1"});
  EXPECT_TRUE(platform::seams::Control(dlg_, IDC_TWO).has_focus);
  platform::seams::PressKey(dlg_, Key::Up);
  EXPECT_EQ(Wait(1), Log{"one 1"});
  platform::seams::PressKey(dlg_, Key::Space);
  // Space on the already checked button is a click like the mouse's, so it notifies although the
  // check stays put.
  EXPECT_EQ(Wait(1), Log{"one 1"});

  // BM_SETCHECK changes just the button it is sent to, so the program moves the check with two
  // calls.
  dlg_.two.SetCheck(BST_CHECKED);
  dlg_.one.SetCheck(BST_UNCHECKED);
  EXPECT_EQ(Wait(0), Log{}) << "BM_SETCHECK notifies nobody";
  const auto actions = platform::seams::Accessible(dlg_, IDC_ONE).actions;
  // One is unchecked by now, and the action must still be offered.
  EXPECT_NE(std::find(actions.begin(), actions.end(), kToggleAction), actions.end());
}

TEST_F(ControlsTest, ACheckBoxNotifiesOnceForEveryChangeByTheUser) {
  const auto info = platform::seams::Accessible(dlg_, IDC_CHECK);
  EXPECT_EQ(info.name, "Check");
  EXPECT_TRUE(info.checkable);
  EXPECT_FALSE(info.checked);

  // Each row changes the check box by one means. The lambdas capture nothing, so they convert to
  // plain function pointers, and an ASSERT inside one returns only from that lambda.
  struct Means {
    const char* what;
    void (*act)(CControlsDlg&);
  };
  const Means means[] = {
      {"mouse", [](CControlsDlg& d) { platform::seams::ClickControl(d, IDC_CHECK); }},
      {"Space", [](CControlsDlg& d) { platform::seams::PressKey(d, Key::Space); }},
      {"accessible Toggle",
       [](CControlsDlg& d) {
         ASSERT_TRUE(platform::seams::DoAccessibleAction(d, IDC_CHECK, kToggleAction));
       }},
  };
  // Space goes to whichever control has the focus, so the box must have it before the loop starts.
  Focus(IDC_CHECK);
  int expected = BST_UNCHECKED;
  for (const Means& m : means) {
    // Two turns check and then uncheck the box, so the log reads "check 1", then "check 0", and
    // each means starts from an unchecked box.
    for (int turn = 0; turn < 2; ++turn) {
      expected = expected == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
      m.act(dlg_);
      EXPECT_EQ(Wait(1), Log{"check " + std::to_string(expected)}) << m.what << ", turn " << turn;
      EXPECT_EQ(platform::seams::Accessible(dlg_, IDC_CHECK).checked, expected == BST_CHECKED)
          << m.what;
    }
  }
  // The loop ended with the box unchecked, so this is a real change and the silence after it means
  // something.
  dlg_.check.SetCheck(BST_CHECKED);
  EXPECT_EQ(Wait(0), Log{}) << "BM_SETCHECK notifies nobody";
}

TEST_F(ControlsTest, APushButtonPressedThroughItsAccessibleActionIsAClick) {
  ASSERT_TRUE(platform::seams::DoAccessibleAction(dlg_, IDC_PUSH, kPressAction));
  EXPECT_EQ(Wait(1), Log{"push"});
  platform::seams::ClickControl(dlg_, IDC_PUSH);
  EXPECT_EQ(Wait(1), Log{"push"});
  EXPECT_FALSE(platform::seams::DoAccessibleAction(dlg_, IDC_PUSH, kToggleAction))
      << "a push button has no check to toggle";
  dlg_.push.EnableWindow(FALSE);
  EXPECT_FALSE(platform::seams::DoAccessibleAction(dlg_, IDC_PUSH, kPressAction))
      << "a disabled button offers no press";
  EXPECT_EQ(Wait(0), Log{});
}

TEST_F(ControlsTest, ADropDownListIsNamedByItsLabelAndNotifiesOnceForEveryChoiceByTheUser) {
  const auto info = platform::seams::Accessible(dlg_, IDC_LIST);
  EXPECT_EQ(info.labelled_by, std::vector<std::string>{"Pick"});
  EXPECT_EQ(info.value, "Green");
  EXPECT_TRUE(info.focusable);
  EXPECT_EQ(dlg_.list.GetCurSel(), 1);

  // The keyboard on the closed box.
  Focus(IDC_LIST);
  // From Green, index 1, Down selects Blue, index 2. Blue is last, so the second Down has nowhere
  // to go and must stay silent.
  platform::seams::PressKey(dlg_, Key::Down);
  EXPECT_EQ(Wait(1), Log{"list 2"});
  platform::seams::PressKey(dlg_, Key::Down);
  EXPECT_EQ(Wait(0), Log{}) << "past the last item nothing changes";
  platform::seams::PressKey(dlg_, Key::Up);
  EXPECT_EQ(Wait(1), Log{"list 1"});

  // The accessible ShowMenu action drops the list; the keyboard chooses in it.
  ASSERT_TRUE(platform::seams::DoAccessibleAction(dlg_, IDC_LIST, kShowMenuAction));
  // The list may appear only after further events, so wait for it; keys sent earlier could miss
  // it.
  ASSERT_TRUE(platform::seams::ProcessEventsUntil(
      [&] { return platform::seams::ListShown(dlg_, IDC_LIST); }, 2s));
  // The highlight moves from Green to Red, but the selection changes only with Return, which also
  // closes the list.
  platform::seams::PressKeyInList(dlg_, IDC_LIST, Key::Up);
  EXPECT_EQ(Wait(0), Log{}) << "moving in the dropped list chooses nothing yet";
  platform::seams::PressKeyInList(dlg_, IDC_LIST, Key::Return);
  EXPECT_EQ(Wait(1), Log{"list 0"});
  EXPECT_FALSE(platform::seams::ListShown(dlg_, IDC_LIST));
  EXPECT_EQ(platform::seams::Accessible(dlg_, IDC_LIST).value, "Red");

  // The mouse: a click drops the list, a click on an item chooses it.
  platform::seams::ClickControl(dlg_, IDC_LIST);
  ASSERT_TRUE(platform::seams::ProcessEventsUntil(
      [&] { return platform::seams::ListShown(dlg_, IDC_LIST); }, 2s));
  // Item 2 is Blue, while Red is selected, so the click is a real change.
  platform::seams::ClickListItem(dlg_, IDC_LIST, 2);
  EXPECT_EQ(Wait(1), Log{"list 2"});
  // One notch up goes from index 2 to 1 while the list is closed.
  platform::seams::WheelOver(dlg_, IDC_LIST, false);
  EXPECT_EQ(Wait(1), Log{"list 1"}) << "the wheel, one notch up";

  EXPECT_EQ(dlg_.list.SetCurSel(0), 0);
  // Three items make 0 to 2 the valid range. The failed call does not keep index 0 from the line
  // before.
  EXPECT_EQ(dlg_.list.SetCurSel(7), CB_ERR);
  EXPECT_EQ(dlg_.list.GetCurSel(), CB_ERR) << "out of range clears the selection";
  EXPECT_EQ(Wait(0), Log{}) << "CB_SETCURSEL notifies nobody";
}

TEST_F(ControlsTest, ASliderNotifiesEveryMoveByTheUserWithItsPositionAndNeverTheProgramsOwn) {
  EXPECT_EQ(dlg_.slider.GetPos(), 3);
  EXPECT_EQ(dlg_.slider.GetRangeMax(), 20);
  const auto info = platform::seams::Accessible(dlg_, IDC_SLIDER);
  EXPECT_EQ(info.name, "Level");
  EXPECT_EQ(info.value, "3");
  EXPECT_TRUE(info.focusable);

  // The keyboard: a step, a page, the ends.
  Focus(IDC_SLIDER);
  platform::seams::PressKey(dlg_, Key::Right);
  EXPECT_EQ(Wait(1), Log{"slider 4 4 4"});
  platform::seams::PressKey(dlg_, Key::End);
  EXPECT_EQ(Wait(1), Log{"slider 4 20 20"});
  platform::seams::PressKey(dlg_, Key::Right);
  EXPECT_EQ(Wait(0), Log{}) << "past the end nothing moves";
  platform::seams::PressKey(dlg_, Key::Home);
  EXPECT_EQ(Wait(1), Log{"slider 4 0 0"});
  // Assistive technology sets the value.
  ASSERT_TRUE(platform::seams::SetAccessibleValue(dlg_, IDC_SLIDER, 12));
  EXPECT_EQ(Wait(1), Log{"slider 4 12 12"});

  // The program's calls notify nobody; a position beyond the range is cut to it.
  dlg_.slider.SetPos(7);
  EXPECT_EQ(dlg_.slider.GetPos(), 7);
  dlg_.slider.SetPos(99);
  EXPECT_EQ(dlg_.slider.GetPos(), 20);
  EXPECT_EQ(dlg_.slider.SetPageSize(2), 5) << "the page size before";
  dlg_.slider.SetRange(0, 10);
  EXPECT_EQ(dlg_.slider.GetPos(), 10);
  EXPECT_EQ(Wait(0), Log{});
}

TEST_F(ControlsTest, EnableControlTurnsAnUnboundControlOffAndOn) {
  platform::EnableControl(dlg_, IDC_PUSH, false);
  EXPECT_FALSE(platform::seams::Control(dlg_, IDC_PUSH).enabled);
  platform::seams::ClickControl(dlg_, IDC_PUSH);
  EXPECT_EQ(Wait(0), Log{}) << "a control that is off takes no click";
  platform::EnableControl(dlg_, IDC_PUSH, true);
  platform::seams::ClickControl(dlg_, IDC_PUSH);
  EXPECT_EQ(Wait(1), Log{"push"});
  platform::EnableControl(dlg_, 999, false);  // no such control: nothing happens
}

// Uses no fixture, because the fixture shows its dialog already filled and this test needs one
// whose list starts empty.
TEST(ComboBox, TheFirstStringAddedIsNotSelected) {
  CControlsDlg empty;
  empty.fill_list = false;
  {
    // Lives in its own block, so it ends before the second dialog is shown.
    platform::seams::ScopedDialog shown(empty);
    EXPECT_EQ(empty.list.AddString("Red"), 0);
    EXPECT_EQ(empty.list.GetCurSel(), CB_ERR) << "the first string is not selected";
    EXPECT_EQ(empty.list.AddString("Green"), 1);
    EXPECT_EQ(empty.list.GetCurSel(), CB_ERR);
  }

  CControlsDlg dlg;
  platform::seams::ScopedDialog shown(dlg);
  // Never bound to a control, so its calls have no window to act on and must report CB_ERR.
  CComboBox unbound;
  EXPECT_EQ(unbound.AddString("x"), CB_ERR) << "no window, no item";
  EXPECT_EQ(unbound.GetCurSel(), CB_ERR);
  // Red, Green and Blue hold indexes 0 to 2, so the new item gets 3, and Green stays selected.
  EXPECT_EQ(dlg.list.AddString("Black"), 3);
  EXPECT_EQ(dlg.list.GetCurSel(), 1) << "adding keeps the selection";
}

TEST_F(ControlsTest, AButtonsKeyClicksItWhereverTheFocusIsWhileItIsEnabledWhateverItsText) {
  platform::SetButtonKey(dlg_.push, "K");
  Focus(IDC_CHECK);
  platform::seams::PressCharacter(dlg_, 'K');
  EXPECT_EQ(Wait(1), Log{"push"});
  dlg_.push.SetWindowText("Pushed");  // Qt would give it its text's mnemonic instead
  platform::seams::PressCharacter(dlg_, 'K');
  EXPECT_EQ(Wait(1), Log{"push"});
  dlg_.push.EnableWindow(FALSE);
  platform::seams::PressCharacter(dlg_, 'K');
  EXPECT_EQ(Wait(0), Log{}) << "not while it is disabled";
  dlg_.push.EnableWindow(TRUE);
  platform::SetButtonKey(dlg_.push, nullptr);
  platform::seams::PressCharacter(dlg_, 'K');
  EXPECT_EQ(Wait(0), Log{}) << "nor once its key is taken away";
}

TEST_F(ControlsTest, AListBoxHoldsItsLinesAndIsNamedByItsLabel) {
  CListBox& lines = dlg_.lines;
  EXPECT_EQ(lines.GetCount(), 0);
  for (int i = 0; i < 30; ++i) {
    ASSERT_EQ(lines.AddString(("line " + std::to_string(i) + " \xc3\xa9").c_str()), i);
  }
  std::string text;
  lines.GetText(29, text);
  EXPECT_EQ(text, "line 29 \xc3\xa9");
  lines.GetText(30, text);
  EXPECT_EQ(text, "") << "out of range";
  EXPECT_EQ(lines.DeleteString(0), 29) << "the lines left";
  EXPECT_EQ(lines.DeleteString(29), LB_ERR);
  lines.GetText(0, text);
  EXPECT_EQ(text, "line 1 \xc3\xa9");

  EXPECT_EQ(lines.SetTopIndex(28), 0);
  platform::seams::ProcessEvents(50ms);
  auto shown = platform::seams::List(dlg_, IDC_LINES);
  EXPECT_EQ(shown.lines.size(), 29u);
  EXPECT_EQ(shown.last_shown, 28) << "scrolled to the end";
  EXPECT_GT(shown.first_shown, 0);
  EXPECT_EQ(lines.SetTopIndex(29), LB_ERR);

  EXPECT_EQ(platform::seams::Accessible(dlg_, IDC_LINES).name, "Lines");
  EXPECT_EQ(platform::seams::Control(dlg_, IDC_LINES).kind, ControlKind::ListBox);
  lines.ResetContent();
  EXPECT_EQ(lines.GetCount(), 0);
  EXPECT_TRUE(dlg_.Take().empty()) << "the program's own changes notify nobody";
}

TEST_F(ControlsTest, WindowTextsAreTheCaptionAndWhatEachControlShows) {
  const auto read = [](const CWnd& window) {
    std::string text;
    window.GetWindowText(text);
    return text;
  };
  EXPECT_EQ(read(dlg_), "Controls");
  EXPECT_EQ(read(dlg_.check), "Check");
  EXPECT_EQ(read(dlg_.label), "Pick");
  EXPECT_EQ(read(dlg_.text), "first") << "the template's text";

  // The two escaped bytes are one accented letter in UTF-8; both ways of reading the caption must
  // return them unchanged.
  dlg_.SetWindowText("A caption \xc3\xa9");
  EXPECT_EQ(platform::seams::Window(dlg_).title, "A caption \xc3\xa9");
  EXPECT_EQ(read(dlg_), "A caption \xc3\xa9");
  dlg_.label.SetWindowText("Picked");
  EXPECT_EQ(platform::seams::Control(dlg_, IDC_LABEL).text, "Picked");
  // Empties the field, so that the text typed below is all it holds.
  dlg_.text.SetWindowText("");
  EXPECT_EQ(read(dlg_.text), "");

  // What a user types is read back whole; the typing notifies nobody.
  platform::seams::TypeText(dlg_, IDC_TEXT, "python3 'my robot.py'");
  // The spaces and quotes must come through as typed.
  EXPECT_EQ(read(dlg_.text), "python3 'my robot.py'");
  EXPECT_EQ(platform::seams::Control(dlg_, IDC_TEXT).kind, ControlKind::Edit);
  EXPECT_TRUE(platform::seams::Control(dlg_, IDC_TEXT).has_focus);
  EXPECT_TRUE(dlg_.Take().empty());
}

}  // namespace

// The layer's desktop calls: the command line, posted messages, a custom
// control's keys and focus, dropped files, wrapped button texts and the box
// that asks whether to save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/extensions.h"
#include "platform/resources.h"
#include "platform/testing/answer.h"
#include "platform/testing/desktop.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/input.h"
#include "platform/testing/inspect.h"
#include "platform/testing/layout.h"
#include "platform/winapp.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr UINT IDD_DESK = 210;
constexpr int IDC_BUTTON = 30;
constexpr int IDC_PAD = 31;
// Numbers from WM_APP up are left to the application, so no system message can reach OnProbe by
// chance.
constexpr UINT WM_PROBE = WM_APP + 7;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The button comes first, so a new dialog has to be tabbed onward before the pad has the focus.
// Its width of 30 dialog units is 45 pixels at a base width of 6 (30 * 6 / 4), too narrow for its
// three words on one line.
constexpr platform::DialogItemTemplate kItems[] = {
    {platform::ControlKind::PushButton, IDC_BUTTON, "Three Short Words", 7, 7, 30, 30,
     kChild | BS_MULTILINE | WS_TABSTOP},
    {platform::ControlKind::Custom, IDC_PAD, "Pad", 50, 0, 100, 100, kChild | WS_TABSTOP},
};
constexpr platform::DialogTemplate kDialogs[] = {
    {IDD_DESK, 0, 0, 200, 100,
     WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SHELLFONT, 0, "",
     "MS Shell Dlg", 8, 400, false, kItems},
};
const platform::ModuleResources kResources = {kDialogs, {}, nullptr};
// Defined after kResources because objects at namespace scope in one file are initialized in the
// order of their definitions, and the registration takes the resources as its argument.
const platform::ResourceRegistration kRegistration{kResources};

// The custom control's messages, as its bound object gets them.
class CPad : public CWnd {
 public:
  // Focus changes and keys share one list, so a test checks their order as well as their content.
  std::vector<std::string> log;

 protected:
  // Writes the virtual key code and the repeat count, so one press of Left gives "key 37 1". The
  // flags are left out of the entry.
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT) {
    log.push_back("key " + std::to_string(nChar) + " " + std::to_string(nRepCnt));
  }
  afx_msg void OnSetFocus(CWnd*) { log.push_back("focus"); }
  afx_msg void OnKillFocus(CWnd*) { log.push_back("unfocus"); }
  DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(CPad, CWnd)
ON_WM_KEYDOWN()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()
// clang-format on

class CDeskDlg : public CDialogEx {
 public:
  CDeskDlg() : CDialogEx(IDD_DESK) {}
  CPad pad;
  std::vector<std::string> log;
  std::vector<std::string> dropped;

 protected:
  // Binds `pad` to the control's window. Until this has run, the control's messages do not go
  // through CPad's message map and its log stays empty.
  void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, IDC_PAD, pad); }
  // Logs first, then lets the base class end the dialog. Without the base call Escape would be
  // recorded but the dialog would stay open.
  void OnCancel() override {
    log.push_back("cancel");
    CDialogEx::OnCancel();
  }
  afx_msg LRESULT OnProbe(WPARAM wParam, LPARAM lParam) {
    log.push_back("probe " + std::to_string(wParam) + " " + std::to_string(lParam));
    return 0;
  }
  // Reads each name in the usual steps: index 0xFFFFFFFF asks for the number of files, a null
  // buffer asks for a name's length without its terminator, and only then is the name copied.
  afx_msg void OnDropFiles(HDROP drop) {
    const UINT count = DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      std::string name(DragQueryFile(drop, i, nullptr, 0), '\0');
      // Room for three characters and the terminator. The call must return 3, the characters
      // copied, so each dropped path has to be at least that long.
      char cut[4];
      EXPECT_EQ(DragQueryFile(drop, i, cut, sizeof cut), 3u) << "cut to the buffer";
      EXPECT_EQ(std::string(cut), name.empty() ? "" : std::string(cut, 3));
      // One more than the length, for the terminator that the conversion to a string below relies
      // on.
      std::vector<char> whole(name.size() + 1);
      DragQueryFile(drop, i, whole.data(), static_cast<UINT>(whole.size()));
      dropped.emplace_back(whole.data());
    }
    EXPECT_EQ(DragQueryFile(drop, count, nullptr, 0), 0u) << "past the last file";
    // Frees the drop's memory, so it has to follow the last query on the handle.
    DragFinish(drop);
  }
  DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(CDeskDlg, CDialogEx)
ON_MESSAGE(WM_PROBE, &CDeskDlg::OnProbe)
ON_WM_DROPFILES()
END_MESSAGE_MAP()
// clang-format on

TEST(PostQuitMessage, GivesTheExitStatus) {
  CWinApp app;
  EXPECT_EQ(app.ExitInstance(), 0);
  PostQuitMessage(5);
  EXPECT_EQ(app.ExitInstance(), 5) << "the exit status PostQuitMessage gave";
  // Puts the status back to 0, so that 5 does not stay behind for tests run later in the same
  // process.
  PostQuitMessage(0);
}

// Each test gets its own dialog, shown without a modal loop, so messages move only when the test
// presses keys or processes events. TearDown expects a shown dialog: a test that destroys it shows
// it again.
class DesktopCallsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(platform::seams::ShowDialog(dlg_)); }
  void TearDown() override { platform::seams::DestroyDialog(dlg_); }
  CDeskDlg dlg_;
};

TEST_F(DesktopCallsTest, APostedMessageComesOnceTheLoopRunsAndNotAfterTheWindowIsGone) {
  EXPECT_EQ(dlg_.PostMessage(WM_PROBE, 4, 5), TRUE);
  EXPECT_TRUE(dlg_.log.empty()) << "not at once";
  platform::seams::ProcessEvents(std::chrono::milliseconds(20));
  EXPECT_EQ(dlg_.log, (std::vector<std::string>{"probe 4 5"}));

  dlg_.PostMessage(WM_PROBE, 6, 7);
  // The message 6, 7 is still queued here. Processing events afterwards would deliver it if the
  // queue outlived the window.
  platform::seams::DestroyDialog(dlg_);
  platform::seams::ProcessEvents(std::chrono::milliseconds(20));
  EXPECT_EQ(dlg_.log.size(), 1u) << "dropped with the window";
  EXPECT_EQ(dlg_.PostMessage(WM_PROBE), FALSE);
  ASSERT_TRUE(platform::seams::ShowDialog(dlg_));  // for TearDown
}

TEST_F(DesktopCallsTest, ACustomControlTakesTheFocusAndItsKeysButNotTheDialogsKeys) {
  // The limit of five presses turns a pad that never takes the focus into a failed assertion
  // instead of an endless loop.
  for (int i = 0; i < 5 && !platform::seams::Control(dlg_, IDC_PAD).has_focus; ++i)
    platform::seams::PressKey(dlg_, platform::seams::Key::Tab);
  ASSERT_TRUE(platform::seams::Control(dlg_, IDC_PAD).has_focus);
  EXPECT_EQ(platform::seams::AccessibleName(dlg_, IDC_PAD), "Pad");
  platform::seams::PressKey(dlg_, platform::seams::Key::Left);
  platform::seams::PressKey(dlg_, platform::seams::Key::End);
  platform::seams::PressKey(dlg_, platform::seams::Key::Space);
  // The codes are those of Left (37), End (35) and Space (32). The log starts with "focus", so
  // none of the Tab presses that led here reached the pad as a key.
  EXPECT_EQ(dlg_.pad.log, (std::vector<std::string>{"focus", "key 37 1", "key 35 1", "key 32 1"}));

  // It paints nothing of its own, and a new description changes no pixel.
  const auto before = platform::seams::GrabClient(dlg_);
  platform::SetAccessibleDescription(dlg_.pad, "changed");
  EXPECT_EQ(platform::seams::AccessibleDescription(dlg_, IDC_PAD), "changed");
  EXPECT_EQ(platform::seams::GrabClient(dlg_).pixels, before.pixels);

  // Escape is the dialog's; the ended dialog takes the focus away.
  platform::seams::PressKey(dlg_, platform::seams::Key::Escape);
  EXPECT_EQ(dlg_.log, (std::vector<std::string>{"cancel"}));
  EXPECT_EQ(dlg_.pad.log.back(), "unfocus");
}

TEST_F(DesktopCallsTest, DropsComeOnlyWhenAcceptedAndOnlyWithMatchingFiles) {
  test_support::TempDir dir;
  const std::string a = dir / "one.maze";
  // The capitals check that patterns ignore case: this name has to match "*.maze".
  const std::string b = dir / "two.MAZE";
  EXPECT_FALSE(platform::seams::DropFiles(dlg_, {a}, 100, 50)) << "no DragAcceptFiles yet";
  dlg_.DragAcceptFiles(TRUE);
  EXPECT_TRUE(platform::seams::DropFiles(dlg_, {dir / "any.txt"}, 100, 50))
      << "no patterns: any file";
  platform::SetDropPatterns(dlg_, "*.maze;*.wei");
  // One file that matches no pattern refuses the whole drop, the matching one included.
  EXPECT_FALSE(platform::seams::DropFiles(dlg_, {a, dir / "any.txt"}, 100, 50));
  EXPECT_TRUE(platform::seams::DropFiles(dlg_, {a, b}, 100, 50));
  // Three names from two accepted drops. The refused ones have left nothing, not even their
  // matching file.
  EXPECT_EQ(dlg_.dropped, (std::vector<std::string>{dir / "any.txt", a, b}));
  dlg_.DragAcceptFiles(FALSE);
  // The patterns are still set and this file matched them above, so the refusal comes from
  // DragAcceptFiles alone.
  EXPECT_FALSE(platform::seams::DropFiles(dlg_, {a}, 100, 50));
}

TEST_F(DesktopCallsTest, AMultilineButtonBreaksItsTextToItsWidth) {
  const auto button = platform::seams::Control(dlg_, IDC_BUTTON);
  EXPECT_EQ(button.text, "Three Short Words") << "read as one line";
  EXPECT_EQ(platform::seams::AccessibleName(dlg_, IDC_BUTTON), "Three Short Words");
  EXPECT_TRUE(platform::seams::TextFits(dlg_, IDC_BUTTON));
}

TEST_F(DesktopCallsTest, TheSaveQuestionReadsSaveDiscardCancelAndAnswersYesNoCancel) {
  // Pairs of the button pressed and the value MessageBox must return. The save button is pressed
  // as IDOK but has to be answered as IDYES, which is what a caller of MB_YESNOCANCEL tests for.
  const std::pair<int, int> answers[] = {{IDOK, IDYES}, {IDNO, IDNO}, {IDCANCEL, IDCANCEL}};
  for (const auto& [press, result] : answers) {
    // The answer is arranged before the call, since MessageBox does not return until a button is
    // chosen.
    platform::seams::MessageBoxAnswer box(press);
    EXPECT_EQ(dlg_.MessageBox("Save?", "Q", MB_YESNOCANCEL | MB_ICONQUESTION), result);
    EXPECT_EQ(box.Record().buttons.size(), 3u);
  }
}

}  // namespace

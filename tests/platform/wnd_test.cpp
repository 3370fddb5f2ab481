// Message maps, window messages from real input, timers, message boxes,
// buttons and binding.
#include "platform/wnd.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/testing/answer.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/input.h"
#include "platform/testing/inspect.h"
#include "probe_dialog.h"

namespace {

using namespace std::chrono_literals;
using platform::seams::BoxIcon;
using platform::seams::MessageBoxAnswer;
using platform::seams::ScopedDialog;
using probe::CProbeDlg;

// Packs a WM_COMMAND parameter: the control's id in the low 16 bits, the notification code above
// them. Command(20, 5) is 5 * 65536 + 20 = 327700, while BN_CLICKED is 0 and leaves just the id.
// The id must lie between 0 and 65535, or it would spill into the code.
WPARAM Command(int id, UINT code) {
  return static_cast<WPARAM>((code << 16) | static_cast<UINT>(id));
}

// Packs two signed coordinates as mouse and size messages carry them, x in the low 16 bits and y
// in the high ones. Point(-3, -7) gives 0xFFF9FFFD. Without the cast of x to 16 bits its sign bits
// would overwrite y. The shift is done on an unsigned 32-bit value, so that a negative y does not
// shift into a sign bit.
LPARAM Point(int x, int y) {
  return static_cast<LPARAM>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16) |
                             static_cast<std::uint16_t>(x));
}

// ---------------------------------------------------------------------------
// Message maps, without a window.

class CBaseTarget : public CCmdTarget {
 public:
  // Shared by the handlers of both classes, so one list shows which class answered and in what
  // order.
  std::vector<std::string> calls;

 protected:
  void OnBaseAlpha() { calls.push_back("base alpha"); }
  void OnBaseBeta() { calls.push_back("base beta"); }

  DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(CBaseTarget, CCmdTarget)
  ON_BN_CLICKED(20, &CBaseTarget::OnBaseAlpha)
  ON_BN_CLICKED(21, &CBaseTarget::OnBaseBeta)
END_MESSAGE_MAP()
// clang-format on

class CDerivedTarget : public CBaseTarget {
 protected:
  // Id 20 is mapped in the base class too; this entry has to hide that one.
  void OnDerivedAlpha() { calls.push_back("derived alpha"); }
  void OnFirst() { calls.push_back("first"); }
  // Mapped to the same id as OnFirst, but later in the map, so it must not run.
  void OnSecond() { calls.push_back("second"); }
  void OnSize(UINT type, int cx, int cy) {
    calls.push_back("size " + std::to_string(type) + " " + std::to_string(cx) + " " +
                    std::to_string(cy));
  }
  void OnMouseMove(UINT flags, CPoint point) {
    calls.push_back("move " + std::to_string(flags) + " " + std::to_string(point.x) + " " +
                    std::to_string(point.y));
  }

  DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(CDerivedTarget, CBaseTarget)
  ON_BN_CLICKED(20, &CDerivedTarget::OnDerivedAlpha)
  ON_BN_CLICKED(22, &CDerivedTarget::OnFirst)
  ON_BN_CLICKED(22, &CDerivedTarget::OnSecond)
  ON_WM_SIZE()
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()
// clang-format on

TEST(MessageMap, RoutesToTheFirstMatchingEntryMostDerivedClassFirst) {
  struct Case {
    const char* what;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    const char* call;  // null: no entry handles it
  };
  // Every case is a raw message with packed parameters, and the expected text names the handler
  // and the arguments it should get. In the last two, the leading 1 is SIZE_MINIMIZED and
  // MK_LBUTTON respectively.
  const Case cases[] = {
      {"the derived entry hides the base one", WM_COMMAND, Command(20, BN_CLICKED), 0,
       "derived alpha"},
      {"an id only the base maps falls through to it", WM_COMMAND, Command(21, BN_CLICKED), 0,
       "base beta"},
      {"of two entries in one map the first wins", WM_COMMAND, Command(22, BN_CLICKED), 0, "first"},
      {"another notification code of a mapped id", WM_COMMAND, Command(20, 5), 0, nullptr},
      {"an id nobody maps", WM_COMMAND, Command(23, BN_CLICKED), 0, nullptr},
      {"a message nobody maps", WM_TIMER, 10000, 0, nullptr},
      {"the size message unpacks kind, width, height", WM_SIZE, SIZE_MINIMIZED, Point(500, 300),
       "size 1 500 300"},
      {"mouse points are signed", WM_MOUSEMOVE, MK_LBUTTON, Point(-3, -7), "move 1 -3 -7"},
  };
  for (const Case& c : cases) {
    // A new target for each case keeps the calls of earlier cases out of the comparison.
    CDerivedTarget target;
    // A value that no handler here produces: when nothing handles the message, RouteMessage must
    // leave it untouched.
    LRESULT result = -1;
    const bool handled = target.RouteMessage(c.message, c.wParam, c.lParam, &result);
    EXPECT_EQ(handled, c.call != nullptr) << c.what;
    if (c.call != nullptr) {
      // Comparing the whole list also proves that no second handler ran, such as the base one
      // after the derived one.
      EXPECT_EQ(target.calls, std::vector<std::string>{c.call}) << c.what;
    } else {
      EXPECT_TRUE(target.calls.empty()) << c.what;
      EXPECT_EQ(result, -1) << c.what;
    }
  }
}

// A dialog whose base handlers pass messages on; DefWindowProc is logged.
class CPassOnDlg : public CDialogEx {
 public:
  CPassOnDlg() : CDialogEx(probe::IDD_PROBE) {}
  // One row for each call of DefWindowProc: message, wParam, lParam.
  std::vector<std::vector<std::intptr_t>> defaults;

 protected:
  // Does nothing but call the base handler, which has to end in DefWindowProc with the message's
  // original parameters.
  afx_msg void OnLButtonUp(UINT flags, CPoint point) { CDialogEx::OnLButtonUp(flags, point); }
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    defaults.push_back(
        {static_cast<std::intptr_t>(message), static_cast<std::intptr_t>(wParam), lParam});
    // Passes the message on after logging it, so that the dialog still behaves like an ordinary
    // one.
    return CDialogEx::DefWindowProc(message, wParam, lParam);
  }

  DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(CPassOnDlg, CDialogEx)
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()
// clang-format on

TEST(MessageMap, BaseHandlersAndUnmappedMessagesGetTheDefaultProcessing) {
  CPassOnDlg dlg;
  ScopedDialog shown(dlg);
  // Showing the dialog may already have sent messages through DefWindowProc.
  dlg.defaults.clear();
  constexpr UINT kEraseBackground = 0x0014;  // a message nobody maps
  // The two messages take different ways to the same place: this one goes through the map and the
  // base handler, the next finds no entry and goes there directly. Each must arrive once with its
  // parameters unchanged.
  dlg.SendMessage(WM_LBUTTONUP, 0, Point(5, 6));
  dlg.SendMessage(kEraseBackground, 7, 8);
  const std::vector<std::vector<std::intptr_t>> expected = {{WM_LBUTTONUP, 0, Point(5, 6)},
                                                            {kEraseBackground, 7, 8}};
  EXPECT_EQ(dlg.defaults, expected);
}

// ---------------------------------------------------------------------------
// Input and window messages.

TEST(Wnd, MouseEventsBecomeMessagesInClientPixels) {
  CProbeDlg dlg;
  ScopedDialog shown(dlg);
  // Drops what opening the dialog has logged, such as "init".
  dlg.log.clear();
  // The first number in each expected entry is the flags: 0 while no button is down, 1
  // (MK_LBUTTON) from the press on, and 0 again in the release itself, since the button is up by
  // then.
  platform::seams::MouseMove(dlg, 300, 40);
  platform::seams::MouseDown(dlg, 310, 50);
  platform::seams::MouseMove(dlg, 320, 60);
  platform::seams::MouseMove(dlg, 900, 60);  // outside the client area: no message
  platform::seams::MouseUp(dlg, 330, 70);
  // The pointer moves to where a button is pressed or released first.
  const std::vector<std::string> expected = {"move 0 300 40", "move 0 310 50", "down 1 310 50",
                                             "move 1 320 60", "move 1 330 70", "up 0 330 70"};
  EXPECT_EQ(dlg.log, expected);
}

TEST(Wnd, ClicksOnAControlGoToTheControlNotTheDialog) {
  CProbeDlg dlg;
  ScopedDialog shown(dlg);
  dlg.log.clear();
  platform::seams::ClickControl(dlg, probe::IDC_ALPHA);
  // The whole log is compared, so a "down" or "up" reaching the dialog beside the click would fail
  // the test.
  EXPECT_EQ(dlg.log, std::vector<std::string>{"click alpha"});
}

TEST(Wnd, ResizeAndMinimiseSendSizeMessages) {
  CProbeDlg dlg;
  ScopedDialog shown(dlg);
  platform::seams::ResizeClient(dlg, 500, 300);
  // The kind 0 is an ordinary resize, 1 is minimised.
  EXPECT_EQ(dlg.Last(), "size 0 500 300");
  RECT client{};
  dlg.GetClientRect(&client);
  // A client rectangle starts at (0, 0), so right and bottom are the width and height.
  EXPECT_EQ(client.right, 500);
  EXPECT_EQ(client.bottom, 300);
  EXPECT_FALSE(dlg.IsIconic());

  platform::seams::SetIconic(dlg, true);
  EXPECT_TRUE(dlg.IsIconic());
  // Compares the start of the entry alone and leaves open which width and height come with a
  // minimised window.
  EXPECT_EQ(dlg.Last().rfind("size 1 ", 0), 0u) << dlg.Last();
  platform::seams::SetIconic(dlg, false);
  EXPECT_FALSE(dlg.IsIconic());
  // Restoring must announce the size from before the window was minimised.
  EXPECT_EQ(dlg.Last(), "size 0 500 300");
}

TEST(Wnd, InvalidateRecordsTheEraseFlagAndRepaints) {
  CProbeDlg dlg;
  ScopedDialog shown(dlg);
  // Has to exist before the calls it is meant to record.
  platform::seams::InvalidationRecorder recorder;
  // Invalidating merely asks for a paint, which comes later from the event loop. The test
  // therefore keeps the count from before and waits for it to grow, for at most 5 seconds.
  const int before = dlg.paints;
  const RECT part{10, 20, 30, 40};
  dlg.InvalidateRect(nullptr, FALSE);
  dlg.InvalidateRect(&part, TRUE);
  const auto records = recorder.Take();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_TRUE(records[0].whole_client);
  EXPECT_EQ(records[0].erase, FALSE);
  EXPECT_EQ(records[0].window, dlg.GetSafeHwnd());
  EXPECT_FALSE(records[1].whole_client);
  EXPECT_EQ(records[1].rect.right, 30);
  EXPECT_EQ(records[1].erase, TRUE);
  EXPECT_TRUE(platform::seams::ProcessEventsUntil([&] { return dlg.paints > before; }, 5s));
}

TEST(Wnd, CallsOnAWindowThatDoesNotExistReportFailure) {
  CWnd none;
  // Starts with values other than zero, to show that the call clears the rectangle and does not
  // just leave it alone.
  RECT client{1, 2, 3, 4};
  none.GetClientRect(&client);
  EXPECT_EQ(client.right, 0);
  EXPECT_EQ(none.SetTimer(1, 10, nullptr), 0u);
  EXPECT_EQ(none.KillTimer(1), FALSE);
  EXPECT_EQ(none.SendMessage(WM_TIMER, 1, 0), 0);
  EXPECT_EQ(none.EnableWindow(FALSE), FALSE);
  // A DC can be made for a window that does not exist, but its handle is null.
  CClientDC dc(&none);
  EXPECT_EQ(dc.GetSafeHdc(), nullptr);
}

// ---------------------------------------------------------------------------
// Timers.

TEST(Timer, FiresRepeatedlyWithItsIdUntilKilled) {
  CProbeDlg dlg;
  ScopedDialog shown(dlg);
  dlg.log.clear();
  ASSERT_EQ(dlg.SetTimer(77, 10, nullptr), 77u);
  // Three entries prove that the timer repeats. The wait ends as soon as they are there; the 5
  // seconds are a limit for a slow machine.
  ASSERT_TRUE(platform::seams::ProcessEventsUntil([&] { return dlg.log.size() >= 3; }, 5s));
  EXPECT_EQ(dlg.log[0], "timer 77");
  EXPECT_EQ(dlg.log[2], "timer 77");

  EXPECT_EQ(dlg.KillTimer(77), TRUE);
  // The count is taken after the kill and compared after 100 ms, time enough for about ten ticks
  // of a 10 ms timer that was still alive.
  const std::size_t ticks = dlg.log.size();
  platform::seams::ProcessEvents(100ms);
  EXPECT_EQ(dlg.log.size(), ticks);
  // The id is free again, so a second kill finds nothing.
  EXPECT_EQ(dlg.KillTimer(77), FALSE);
}

TEST(Timer, TheSameIdAgainReplacesTheTimer) {
  CProbeDlg dlg;
  ScopedDialog shown(dlg);
  dlg.log.clear();
  ASSERT_EQ(dlg.SetTimer(5, 10, nullptr), 5u);
  // No events are processed between the two calls, so the first timer has no chance to tick. If it
  // lived on beside the new one, the 100 ms below would bring its messages into the log.
  ASSERT_EQ(dlg.SetTimer(5, 3'600'000, nullptr), 5u);  // an hour
  platform::seams::ProcessEvents(100ms);
  EXPECT_TRUE(dlg.log.empty());
}

TEST(Timer, RefusedRequestsReturnZero) {
  CProbeDlg dlg;
  ScopedDialog shown(dlg);
  int callback = 0;
  // Any pointer that is not null counts as a callback here; it is not called.
  EXPECT_EQ(dlg.SetTimer(5, 10, &callback), 0u) << "callbacks are not offered";
  EXPECT_EQ(dlg.SetTimer(0, 10, nullptr), 0u) << "id 0 could not be told from a failure";
  // Makes one request fail on purpose. The same request right after it must succeed, which shows
  // that the failure left nothing behind.
  platform::seams::FailNextTimers(1);
  EXPECT_EQ(dlg.SetTimer(5, 10, nullptr), 0u);
  EXPECT_EQ(dlg.SetTimer(5, 10, nullptr), 5u) << "only the next call fails";
}

// Kills timer 3 in WM_DESTROY, recording what KillTimer answers, then runs
// the event loop there long enough for any other timer to come due.
class CDestroyTimersDlg : public CProbeDlg {
 public:
  // Neither TRUE nor FALSE, so the test can tell that OnDestroy has run at all.
  BOOL killed_in_destroy = -1;

 protected:
  afx_msg void OnDestroy() {
    killed_in_destroy = KillTimer(3);
    // Timer 4 is still running with a period of 10 ms, so several of its ticks come due here. None
    // may reach the log.
    platform::seams::ProcessEvents(60ms);
    // Comes last: the base handler logs "destroy" and carries on with the destruction.
    CProbeDlg::OnDestroy();
  }

  DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(CDestroyTimersDlg, CProbeDlg)
  ON_WM_DESTROY()
END_MESSAGE_MAP()
// clang-format on

TEST(Timer, TimersLiveThroughWMDestroyButNoneIsDeliveredOnceItBegan) {
  CDestroyTimersDlg dlg;
  // Shown and destroyed by hand and not by ScopedDialog, because the checks have to follow the
  // destruction while the object still exists.
  platform::seams::ShowDialog(dlg);
  ASSERT_EQ(dlg.SetTimer(3, 10, nullptr), 3u);
  ASSERT_EQ(dlg.SetTimer(4, 10, nullptr), 4u);  // left running
  // Waits for a first tick of timer 4, so that its later silence cannot be explained by a timer
  // that never worked.
  ASSERT_TRUE(platform::seams::ProcessEventsUntil(
      [&dlg] { return std::count(dlg.log.begin(), dlg.log.end(), "timer 4") > 0; }, 2s));
  dlg.log.clear();
  platform::seams::DestroyDialog(dlg);
  EXPECT_EQ(dlg.killed_in_destroy, TRUE) << "the timer still exists in WM_DESTROY";
  // Gives a late tick time to arrive after the window is gone.
  platform::seams::ProcessEvents(60ms);
  EXPECT_EQ(dlg.log, std::vector<std::string>{"destroy"})
      << "no WM_TIMER during WM_DESTROY or after it";
}

// ---------------------------------------------------------------------------
// Message boxes.

TEST(MessageBox, IsModalOwnedAndKeepsTimersAndPaintsGoing) {
  CProbeDlg dlg;
  ScopedDialog shown(dlg);
  ASSERT_EQ(dlg.SetTimer(9, 10, nullptr), 9u);
  // Ticks from before the box must not count, as the condition below relies on the number of
  // entries.
  dlg.log.clear();
  const int paints = dlg.paints;
  auto ticks = [&dlg] { return std::count(dlg.log.begin(), dlg.log.end(), "timer 9"); };
  // Answered only once timer messages and a paint have arrived inside the box's loop.
  MessageBoxAnswer answer(IDOK, [&] {
    // The first tick asks for a repaint. The box is then answered once there are three ticks and
    // one more paint than before, so a box that held up timers or painting would not get its
    // answer.
    if (ticks() == 1) dlg.InvalidateRect(nullptr, FALSE);
    return ticks() >= 3 && dlg.paints > paints;
  });
  EXPECT_EQ(dlg.MessageBox("Hello, world", "Greeting", MB_OK | MB_ICONWARNING), IDOK);
  // Stops the test here if no box came, since the record below would have nothing to show.
  ASSERT_TRUE(answer.Answered());
  EXPECT_GE(ticks(), 3);
  const platform::seams::MessageBoxRecord& box = answer.Record();
  EXPECT_EQ(box.text, "Hello, world");
  EXPECT_EQ(box.caption, "Greeting");
  EXPECT_EQ(box.icon, BoxIcon::Warning);
  EXPECT_EQ(box.buttons, std::vector<std::string>{"OK"});
  EXPECT_TRUE(box.application_modal);
  EXPECT_EQ(box.owner, dlg.GetSafeHwnd());
}

TEST(MessageBox, FlagsChooseTheIcon) {
  struct Case {
    UINT flags;
    BoxIcon icon;
  };
  const Case cases[] = {
      {MB_OK, BoxIcon::None},
      {MB_OK | MB_ICONERROR, BoxIcon::Critical},   // the file commands' failures
      {MB_OK | MB_ICONWARNING, BoxIcon::Warning},  // the boxes at the goal
  };
  CProbeDlg dlg;
  ScopedDialog shown(dlg);
  for (const Case& c : cases) {
    // An answer serves one box, so every round needs its own.
    MessageBoxAnswer answer;
    EXPECT_EQ(dlg.MessageBox("text", "caption", c.flags), IDOK) << "flags " << c.flags;
    EXPECT_EQ(answer.Record().icon, c.icon) << "flags " << c.flags;
    EXPECT_EQ(answer.Record().buttons, std::vector<std::string>{"OK"}) << "flags " << c.flags;
  }
}

// No answer is set up, so a box that did appear would be unexpected and fail the test by itself.
// The result 0 is different from IDOK and from any other button's id.
TEST(MessageBox, AButtonSetNotOfferedShowsNothingAndReturnsZero) {
  CProbeDlg dlg;
  ScopedDialog shown(dlg);
  constexpr UINT kOkCancel = 0x1;
  constexpr UINT kYesNo = 0x4;
  EXPECT_EQ(dlg.MessageBox("Proceed?", "Question", kOkCancel), 0);
  EXPECT_EQ(dlg.MessageBox("Proceed?", "Question", kYesNo), 0);
}

// ---------------------------------------------------------------------------
// Buttons and binding.

TEST(Button, RadioButtonsAreExclusiveAndNotifyOnlyWhenClicked) {
  CProbeDlg dlg;
  ScopedDialog shown(dlg);
  CButton one;
  // Binding looks the control up in the dialog's window, so the dialog must already be shown.
  CDataExchange exchange(&dlg);
  DDX_Control(&exchange, probe::IDC_ONE, one);
  dlg.log.clear();
  // Reads the state from the window itself and not through the bound CButton.
  auto checked = [&dlg](int id) { return platform::seams::Control(dlg, id).checked; };

  one.SetCheck(BST_CHECKED);
  EXPECT_TRUE(checked(probe::IDC_ONE));
  EXPECT_TRUE(dlg.log.empty()) << "BM_SETCHECK sends no click notification";

  platform::seams::ClickControl(dlg, probe::IDC_TWO);
  EXPECT_EQ(dlg.log, std::vector<std::string>{"click two"});
  EXPECT_TRUE(checked(probe::IDC_TWO));
  // The mark set by the program is cleared by the user's click on the other button, so both ways
  // of checking share one group.
  EXPECT_FALSE(checked(probe::IDC_ONE));
}

TEST(Button, EnableWindowReturnsThePreviousStateAndADisabledButtonIsDead) {
  CProbeDlg dlg;
  ScopedDialog shown(dlg);
  CButton alpha;
  CDataExchange exchange(&dlg);
  DDX_Control(&exchange, probe::IDC_ALPHA, alpha);
  // The result tells whether the window was disabled before the call, not whether the call worked.
  // Alpha starts enabled, so the first call gives FALSE; the second finds it disabled and gives a
  // value other than zero, and so does the call that enables it again.
  EXPECT_EQ(alpha.EnableWindow(FALSE), FALSE);
  EXPECT_NE(alpha.EnableWindow(FALSE), FALSE);
  EXPECT_FALSE(platform::seams::Control(dlg, probe::IDC_ALPHA).enabled);
  dlg.log.clear();
  // The click is made but must have no effect: neither Alpha nor the dialog behind it may log
  // anything.
  platform::seams::ClickControl(dlg, probe::IDC_ALPHA);
  EXPECT_TRUE(dlg.log.empty());
  EXPECT_NE(alpha.EnableWindow(TRUE), FALSE);
  platform::seams::ClickControl(dlg, probe::IDC_ALPHA);
  EXPECT_EQ(dlg.log, std::vector<std::string>{"click alpha"});
}

TEST(Button, BindingAMissingControlOrTwiceThrows) {
  CProbeDlg dlg;
  ScopedDialog shown(dlg);
  CDataExchange exchange(&dlg);
  CButton button;
  // The failed binding must leave the button unbound, because the next line binds the same object.
  EXPECT_THROW(DDX_Control(&exchange, 999, button), std::logic_error);
  DDX_Control(&exchange, probe::IDC_ALPHA, button);
  CButton other;
  // The rule holds both ways: a control takes no second object, and below, an object already bound
  // takes no second control.
  EXPECT_THROW(DDX_Control(&exchange, probe::IDC_ALPHA, other), std::logic_error);
  EXPECT_THROW(DDX_Control(&exchange, probe::IDC_BETA, button), std::logic_error);
}

TEST(Button, ABoundButtonLetsGoWhenTheWindowIsDestroyed) {
  CProbeDlg dlg;
  CButton alpha;
  // Destroyed by hand further down, while the button object lives on; ScopedDialog would do it too
  // late for the checks.
  platform::seams::ShowDialog(dlg);
  CDataExchange exchange(&dlg);
  DDX_Control(&exchange, probe::IDC_ALPHA, alpha);
  ASSERT_NE(alpha.GetSafeHwnd(), nullptr);
  platform::seams::DestroyDialog(dlg);
  EXPECT_EQ(alpha.GetSafeHwnd(), nullptr);
  EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
  // The object now acts like a window that was never created, and the call returns FALSE without
  // touching the old control.
  EXPECT_EQ(alpha.EnableWindow(FALSE), FALSE);
}

TEST(Wnd, SetIconGivesTheWindowItsIconAndReturnsThePreviousOne) {
  CProbeDlg dlg;
  ScopedDialog shown(dlg);
  HICON icon = LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(probe::IDI_PROBE));
  ASSERT_NE(icon, nullptr);
  EXPECT_FALSE(platform::seams::Window(dlg).has_icon);
  // The first call finds no earlier icon and returns 0. The second sets the same icon again and so
  // gets that very handle back as the previous one.
  EXPECT_EQ(dlg.SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon)), 0);
  EXPECT_EQ(dlg.SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon)),
            reinterpret_cast<LRESULT>(icon));
  EXPECT_TRUE(platform::seams::Window(dlg).has_icon);
}

}  // namespace

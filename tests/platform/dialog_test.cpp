// Dialogs from templates: dialog units, the window and its controls, the
// keyboard, and how DoModal ends.
#include "platform/dialog.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "platform/extensions.h"
#include "platform/private/dialog_units.h"
#include "platform/testing/answer.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/input.h"
#include "platform/testing/inspect.h"
#include "probe_dialog.h"

namespace {

using platform::seams::Key;
using platform::seams::RunModal;
using platform::seams::ScopedDialog;
using probe::CProbeDlg;

TEST(DialogUnits, MulDivRoundsHalfAwayFromZero) {
  struct Case {
    int a, b, c, expected;
  };
  // An exact half moves away from zero on both sides: 7 * 6 / 4 is 10.5 and gives 11, -10.5 gives
  // -11, whichever operand carries the sign. A smaller fraction rounds to the nearest, 16.25 to
  // 16. The product of two millions is 10^12, beyond 32 bits, so it needs a wider type. A divisor
  // of 0 gives -1.
  const Case cases[] = {
      {401, 6, 4, 602},                   // 601.5
      {7, 6, 4, 11},                      // 10.5
      {200, 13, 8, 325}, {57, 6, 4, 86},  // 85.5
      {10, 13, 8, 16},                    // 16.25
      {-7, 6, 4, -11},   {7, -6, 4, -11},
      {7, 6, -4, -11},   {1'000'000, 1'000'000, 1'000'000, 1'000'000},  // no overflow on the way
      {5, 3, 0, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
  }
}

TEST(DialogUnits, TheTemplateSizeIsTheClientSizeInBaseUnitsOfTheFont) {
  CProbeDlg dlg;
  // Declared after the dialog it shows, so it is destroyed first and never refers to a dead
  // object. The other tests keep this order too.
  ScopedDialog shown(dlg);
  const auto units = platform::seams::DialogBaseUnits(dlg);
  // The stand-in for the shell font is kept to its base width, 6 at 96 dpi.
  EXPECT_EQ(units.x, 6);
  EXPECT_GE(units.y, 12);
  EXPECT_LE(units.y, 16);
  const auto window = platform::seams::Window(dlg);
  // A horizontal dialog unit is a quarter of the base width, a vertical one an eighth of the base
  // height: 401 * 6 / 4 gives 602 pixels, and 200 units at a height of 13 give 325.
  EXPECT_EQ(window.client_width, platform::MulDiv(401, units.x, 4));
  EXPECT_EQ(window.client_height, platform::MulDiv(200, units.y, 8));

  const auto controls = platform::seams::Controls(dlg);
  // An assertion, not an expectation: the loop uses one index for both lists and would run past
  // the shorter one.
  ASSERT_EQ(controls.size(), std::size(probe::kItems));
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const auto& control = controls[i];
    const auto& item = probe::kItems[i];
    EXPECT_EQ(control.rect.left, platform::MulDiv(item.x, units.x, 4)) << item.text;
    EXPECT_EQ(control.rect.top, platform::MulDiv(item.y, units.y, 8)) << item.text;
    EXPECT_EQ(control.rect.bottom - control.rect.top, platform::MulDiv(item.cy, units.y, 8))
        << item.text;
    // A radio button may grow to fit its text in the stand-in font; nothing shrinks.
    EXPECT_GE(control.rect.right - control.rect.left, platform::MulDiv(item.cx, units.x, 4))
        << item.text;
  }
}

TEST(Dialog, BuildsTheWindowAndControlsOfItsTemplate) {
  CProbeDlg dlg;
  ScopedDialog shown(dlg);
  const auto window = platform::seams::Window(dlg);
  EXPECT_EQ(window.title, "");
  EXPECT_TRUE(window.visible);
  EXPECT_TRUE(window.resizable);
  EXPECT_TRUE(window.own_window);
  EXPECT_TRUE(window.title_bar);
  EXPECT_TRUE(window.close_button);
  EXPECT_FALSE(window.minimize_button);
  EXPECT_FALSE(window.maximize_button);

  const auto controls = platform::seams::Controls(dlg);
  ASSERT_EQ(controls.size(), std::size(probe::kItems));
  for (std::size_t i = 0; i < controls.size(); ++i) {
    EXPECT_EQ(controls[i].id, probe::kItems[i].id);
    EXPECT_EQ(controls[i].kind, probe::kItems[i].kind);
    EXPECT_EQ(controls[i].text, probe::kItems[i].text);
    EXPECT_TRUE(controls[i].visible);
    EXPECT_TRUE(controls[i].enabled);
    // No control is the default button, which is why Return in this dialog depends on the focus.
    EXPECT_FALSE(controls[i].is_default) << controls[i].text;
  }

  // The same class with another template, shown while the first dialog is still open, so each
  // window must take its styles from its own template.
  CProbeDlg fixed(probe::IDD_FIXED);
  ScopedDialog fixed_shown(fixed);
  const auto fixed_window = platform::seams::Window(fixed);
  EXPECT_FALSE(fixed_window.resizable);
  EXPECT_FALSE(fixed_window.own_window) << "no WS_EX_APPWINDOW: a dialog window";
  EXPECT_FALSE(fixed_window.close_button);
  EXPECT_EQ(fixed_window.title, "Fixed");
}

TEST(Dialog, AMissingTemplateMakesNoWindow) {
  CProbeDlg dlg(999);
  EXPECT_EQ(dlg.DoModal(), -1);
  EXPECT_FALSE(platform::seams::ShowDialog(dlg));
  EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
  // No handler has run: without a template there is neither an "init" nor a "destroy" entry.
  EXPECT_TRUE(dlg.log.empty());
}

TEST(Dialog, EveryControlIsReachedByTabInTemplateOrder) {
  CProbeDlg dlg;
  ScopedDialog shown(dlg);
  // The radio buttons keep a tab stop although the template gives them none;
  // the push button without WS_TABSTOP takes the focus only by click.
  const std::vector<int> expected = {probe::IDC_ONE, probe::IDC_TWO, probe::IDC_ALPHA,
                                     probe::IDC_BETA};
  // Tab order and first focus differ. The radio buttons lead the order, yet the focus starts on
  // Alpha, the first control whose template asks for a tab stop.
  EXPECT_EQ(platform::seams::TabOrder(dlg), expected);
  EXPECT_TRUE(platform::seams::Control(dlg, probe::IDC_ALPHA).has_focus)
      << "the first control with a tab stop";
  platform::seams::PressKey(dlg, Key::Tab);
  EXPECT_TRUE(platform::seams::Control(dlg, probe::IDC_BETA).has_focus);
}

TEST(Dialog, ReturnClicksTheFocusedPushButtonAndOtherwiseIsOk) {
  CProbeDlg dlg;
  CButton alpha;
  CButton beta;
  // RunModal calls the lambda while the dialog is open and hands back the dialog's result, so what
  // needs a live window is checked inside and the result outside.
  const INT_PTR result = RunModal(dlg, [&] {
    // Binds the two local buttons by hand, since CProbeDlg has no members for them. The binding
    // needs the controls' windows and so happens inside the running dialog.
    CDataExchange exchange(&dlg);
    DDX_Control(&exchange, probe::IDC_ALPHA, alpha);
    DDX_Control(&exchange, probe::IDC_BETA, beta);
    // Drops the entries made while opening, so that the next comparison sees only the click.
    dlg.log.clear();
    platform::seams::PressKey(dlg, Key::Return);  // Alpha has the focus
    EXPECT_EQ(dlg.log, std::vector<std::string>{"click alpha"});
    EXPECT_TRUE(platform::seams::IsOpen(dlg));
    // With both push buttons disabled, no push button has the focus and Return falls through to
    // OK. That ends the dialog with IDOK.
    alpha.EnableWindow(FALSE);  // the focus moves on
    beta.EnableWindow(FALSE);
    platform::seams::PressKey(dlg, Key::Return);
  });
  EXPECT_EQ(result, IDOK);
}

TEST(Dialog, EscapeAndTheCloseBoxCancelAndTheWindowIsDestroyedLast) {
  struct Case {
    const char* what;
    void (*close)(CWnd&);
  };
  // Lambdas without captures convert to plain function pointers, so one table can hold both ways
  // of closing.
  const Case cases[] = {
      {"Escape", [](CWnd& w) { platform::seams::PressKey(w, Key::Escape); }},
      {"close box", [](CWnd& w) { platform::seams::CloseWindow(w); }},
  };
  for (const Case& c : cases) {
    CProbeDlg dlg;
    const INT_PTR result = RunModal(dlg, [&] { c.close(dlg); });
    EXPECT_EQ(result, IDCANCEL) << c.what;
    ASSERT_FALSE(dlg.log.empty()) << c.what;
    EXPECT_EQ(dlg.log.front(), "init") << c.what;
    EXPECT_EQ(dlg.log.back(), "destroy") << c.what;
    // The handle has to be still valid inside the destroy handler and null once DoModal has
    // returned, which the next check covers.
    EXPECT_TRUE(dlg.window_during_destroy) << c.what;
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr) << c.what;
  }
}

TEST(Dialog, RunsModallyUntilEndDialogAndReturnsItsCode) {
  CProbeDlg dlg;
  bool modal = false;
  const INT_PTR result = RunModal(dlg, [&] {
    modal = platform::seams::Window(dlg).modal;
    dlg.EndDialog(42);
    // The dialog counts as closed as soon as EndDialog returns, while the modal call is still on
    // the stack.
    EXPECT_FALSE(platform::seams::IsOpen(dlg));
  });
  EXPECT_TRUE(modal);
  EXPECT_EQ(result, 42);
  EXPECT_EQ(dlg.log.back(), "destroy");
}

TEST(Dialog, EndDialogDuringOnInitDialogEndsWithoutALoop) {
  CProbeDlg dlg;
  dlg.end_in_init = 7;
  // Calls DoModal directly, as there is no open dialog to act on. If the code set in OnInitDialog
  // were ignored, the call would wait for input and the test would hang.
  EXPECT_EQ(dlg.DoModal(), 7);
  EXPECT_EQ(dlg.log, (std::vector<std::string>{"init", "destroy"}));
}

TEST(Dialog, TheDialogCanBeRunAgainAfterItEnded) {
  CProbeDlg dlg;
  EXPECT_EQ(RunModal(dlg, [&] { dlg.EndDialog(1); }), 1);
  EXPECT_EQ(RunModal(dlg, [&] { dlg.EndDialog(2); }), 2);
  // The log runs on over both rounds, so two "init" entries show that the second run built its
  // window afresh. The differing codes 1 and 2 show that no old result is returned.
  EXPECT_EQ(std::count(dlg.log.begin(), dlg.log.end(), "init"), 2);
}

TEST(Dialog, AModelessDialogIsShownAtOnceBesideItsParentAndGoesWithDestroyWindow) {
  CProbeDlg owner;
  ScopedDialog shown(owner);
  CProbeDlg modeless;
  ASSERT_TRUE(modeless.Create(probe::IDD_FIXED, &owner));
  EXPECT_FALSE(modeless.Create(probe::IDD_FIXED, &owner)) << "its window exists";
  const auto window = platform::seams::Window(modeless);
  EXPECT_TRUE(window.visible);
  EXPECT_FALSE(window.modal);
  EXPECT_FALSE(window.own_window) << "a window of its parent's, without a taskbar entry";
  ASSERT_FALSE(modeless.log.empty());
  EXPECT_EQ(modeless.log.front(), "init") << "before Create returned";

  // Both windows take their messages from the one loop.
  platform::seams::DeliverTimer(modeless, 7);
  platform::seams::DeliverTimer(owner, 8);
  EXPECT_EQ(modeless.Last(), "timer 7");
  EXPECT_EQ(owner.Last(), "timer 8");
  EXPECT_TRUE(modeless.ShowWindow(SW_HIDE));
  EXPECT_FALSE(platform::seams::Window(modeless).visible);
  EXPECT_FALSE(modeless.ShowWindow(SW_SHOW)) << "it was hidden";
  EXPECT_TRUE(platform::seams::Window(modeless).visible);

  EXPECT_TRUE(modeless.DestroyWindow());
  EXPECT_EQ(modeless.Last(), "destroy");
  EXPECT_EQ(modeless.GetSafeHwnd(), nullptr);
  EXPECT_FALSE(modeless.DestroyWindow()) << "once";
  EXPECT_TRUE(platform::seams::IsOpen(owner));

  CProbeDlg missing;
  EXPECT_FALSE(missing.Create(999, &owner)) << "no such template";
  EXPECT_EQ(missing.GetSafeHwnd(), nullptr);
}

TEST(Dialog, PlaceBesidePutsAWindowBelowItsOwnerAndEscapeLeavesAModelessOneUntilDestroyed) {
  CProbeDlg owner;
  ScopedDialog shown(owner);
  CProbeDlg dlg(probe::IDD_FIXED);
  ASSERT_TRUE(dlg.Create(probe::IDD_FIXED, &owner));
  platform::PlaceBeside(dlg, owner);
  const auto placed = platform::seams::Window(dlg);
  const auto by = platform::seams::Window(owner);
  EXPECT_EQ(placed.left, by.left);
  EXPECT_GE(placed.top, by.top + by.client_height) << "below the owner, not over it";
  // The owner still takes the mouse beside it.
  owner.log.clear();
  platform::seams::MouseDown(owner, 300, 100);
  ASSERT_FALSE(owner.log.empty());
  EXPECT_EQ(owner.log.back(), "down 1 300 100");

  // Escape cancels as in a modal dialog; the window stays until it is destroyed.
  platform::seams::PressKey(dlg, Key::Escape);
  EXPECT_FALSE(platform::seams::IsOpen(dlg));
  EXPECT_NE(dlg.GetSafeHwnd(), nullptr);
  EXPECT_TRUE(dlg.DestroyWindow());
}

}  // namespace

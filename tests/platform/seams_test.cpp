// The test seams' own guarantees: boxes nobody expects and boxes that never
// come fail the test instead of hanging it, and so does a modal script that
// leaves its dialog open; timers by hand tick only when told; without the GUI
// tests' main() a failure ends the program.
#include "platform/testing/answer.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/testing/dialogs.h"
#include "platform/testing/failure.h"
#include "platform/testing/input.h"
#include "probe_dialog.h"

namespace {

using namespace std::chrono_literals;
using platform::seams::MessageBoxAnswer;

TEST(Seams, AMessageBoxNobodyExpectedIsClosedAndFailsTheTest) {
  probe::CProbeDlg dlg;
  platform::seams::ScopedDialog shown(dlg);
  int result = 0;
  EXPECT_NONFATAL_FAILURE(result = dlg.MessageBox("Surprise", "Caption", MB_OK), "nobody expected");
  EXPECT_EQ(result, IDOK);
}

TEST(Seams, AnExpectedMessageBoxThatNeverComesFailsTheTest) {
  EXPECT_NONFATAL_FAILURE({ MessageBoxAnswer answer; }, "never came");
  EXPECT_NONFATAL_FAILURE(
      {
        MessageBoxAnswer answer;
        EXPECT_FALSE(answer.Wait(50ms));
      },
      "No message box came within 50 ms");
}

TEST(Seams, AnswersAreTakenInOrder) {
  probe::CProbeDlg dlg;
  platform::seams::ScopedDialog shown(dlg);
  MessageBoxAnswer first;
  MessageBoxAnswer second;
  EXPECT_EQ(dlg.MessageBox("one", "1", MB_OK), IDOK);
  EXPECT_EQ(dlg.MessageBox("two", "2", MB_OK), IDOK);
  EXPECT_EQ(first.Record().text, "one");
  EXPECT_EQ(second.Record().text, "two");
}

TEST(Seams, AModalScriptThatLeavesTheDialogOpenFailsAndEndsIt) {
  probe::CProbeDlg dlg;
  INT_PTR result = 0;
  EXPECT_NONFATAL_FAILURE(result = platform::seams::RunModal(dlg, [] {}),
                          "left the modal dialog open");
  EXPECT_EQ(result, platform::seams::IDABORT);
}

TEST(Seams, TimersByHandTickOnlyWhenToldAndOnTheirOwnAgainOnceTheHoldIsGone) {
  probe::CProbeDlg dlg;
  platform::seams::ScopedDialog shown(dlg);
  dlg.log.clear();
  {
    const platform::seams::TimersByHand by_hand;
    ASSERT_EQ(dlg.SetTimer(7, 10, nullptr), 7u) << "armed as ever";
    platform::seams::ProcessEvents(100ms);
    EXPECT_TRUE(dlg.log.empty()) << "ten periods passed without a message";
    platform::seams::DeliverTimer(dlg, 7);
    EXPECT_EQ(dlg.log, std::vector<std::string>{"timer 7"});
  }
  EXPECT_TRUE(platform::seams::ProcessEventsUntil([&] { return dlg.log.size() >= 2; }, 5s))
      << "the same timer, still running, ticks by itself";
  EXPECT_EQ(dlg.KillTimer(7), TRUE) << "it ran all along";
}

TEST(SeamsDeathTest, WithoutAHandlerAFailureIsWrittenOutAndAborts) {
  EXPECT_DEATH(
      {
        platform::seams::SetFailureHandler(nullptr);
        platform::seams::ReportFailure("no box came");
      },
      "no box came");
}

}  // namespace

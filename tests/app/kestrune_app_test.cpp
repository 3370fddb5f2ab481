// The application object: its start-up runs the main dialog modally and
// ends the program when the dialog closes.
#include "app/kestrune_app.h"

#include <gtest/gtest.h>

#include "app/kestrune_dlg.h"
#include "platform/testing/answer.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/drawing.h"
#include "platform/testing/input.h"
#include "render/com_exception.h"

namespace {

// InitInstance blocks while its dialog is open, so what holds during that time is noted in a
// callback and checked afterwards.
TEST(KestruneApp, InitInstanceRunsTheMainDialogAndReturnsFalse) {
  CKestruneApp app;
  EXPECT_EQ(app.m_dwRestartManagerSupportFlags, AFX_RESTART_MANAGER_SUPPORT_RESTART);
  EXPECT_EQ(AfxGetApp(), &app);

  // Both start false, so they also fail the test if the callback did not run.
  bool main_window = false;
  bool start_state = false;
  // Registered before InitInstance, which opens the dialog. The callback must close the window, or
  // InitInstance would not return.
  platform::seams::RunInNextDialog([&](CDialog& dialog) {
    auto* dlg = dynamic_cast<CKestruneDlg*>(&dialog);
    main_window = dlg != nullptr && app.m_pMainWnd == dlg;
    start_state = dlg != nullptr && dlg->GetModel().RobotCell == core::START_CELL;
    platform::seams::CloseWindow(dialog);
  });
  // In MFC, FALSE from InitInstance ends the program instead of entering the message loop.
  EXPECT_EQ(app.InitInstance(), FALSE);
  EXPECT_TRUE(main_window) << "the dialog is the main window while it runs";
  EXPECT_TRUE(start_state);
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_STREQ(app.m_pszRegistryKey, "Local AppWizard-Generated Applications");
}

// A drawing failure is described by its call and its result code, while another standard exception
// gives just its own text.
TEST(KestruneApp, DescribesAFailedDrawingCallWithItsResultInHexadecimal) {
  CKestruneApp app;
  const std::string text = app.DescribeException(std::make_exception_ptr(render::ComException(
      "m_DCTarget->CreateCompatibleRenderTarget(m_BmpTarget.ReleaseAndGetAddressOf())",
      static_cast<HRESULT>(0x8899000Cu))));
  EXPECT_NE(
      text.find("m_DCTarget->CreateCompatibleRenderTarget(m_BmpTarget.ReleaseAndGetAddressOf())"),
      std::string::npos)
      << text;
  EXPECT_NE(text.find("0x8899000C"), std::string::npos) << text;
  EXPECT_EQ(app.DescribeException(std::make_exception_ptr(std::runtime_error("disk on fire"))),
            "disk on fire");
}

// A drawing resource that cannot be made while the window is sized ends the
// program with an error box and exit status 1, instead of a silent crash.
TEST(KestruneAppDeathTest, FailedDrawingCallEndsTheProgramWithAnErrorBox) {
  // This style runs the test program anew for the child, so the child does not inherit a half-used
  // window system from a fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The statement has to end the process with status 1, and the pattern is matched against what
  // the child wrote to standard error.
  EXPECT_EXIT(
      {
        CKestruneApp app;
        platform::seams::FailCreation(platform::seams::DrawingKind::DCRenderTarget,
                                      static_cast<HRESULT>(0x8007000Eu));
        platform::seams::MessageBoxAnswer answer;
        CKestruneDlg dlg;
        platform::seams::ShowDialog(dlg);
        platform::seams::ProcessEvents(std::chrono::seconds(5));
      },
      ::testing::ExitedWithCode(1), "CreateDCRenderTarget.*failed with the result 0x8007000E");
}

}  // namespace

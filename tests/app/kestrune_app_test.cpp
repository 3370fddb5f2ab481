// The application object: its start-up runs the main dialog modally and
// ends the program when the dialog closes.
#include "app/kestrune_app.h"

#include <gtest/gtest.h>

#include "app/kestrune_dlg.h"
#include "platform/testing/testing.h"

namespace {

TEST(KestruneApp, InitInstanceRunsTheMainDialogAndReturnsFalse) {
  CKestruneApp app;
  EXPECT_EQ(app.m_dwRestartManagerSupportFlags, AFX_RESTART_MANAGER_SUPPORT_RESTART);
  EXPECT_EQ(AfxGetApp(), &app);

  bool main_window = false;
  bool start_state = false;
  platform::testing::RunInNextDialog([&](CDialog& dialog) {
    auto* dlg = dynamic_cast<CKestruneDlg*>(&dialog);
    main_window = dlg != nullptr && app.m_pMainWnd == dlg;
    start_state = dlg != nullptr && dlg->GetModel().RobotCell == core::START_CELL;
    platform::testing::CloseWindow(dialog);
  });
  EXPECT_EQ(app.InitInstance(), FALSE);
  EXPECT_TRUE(main_window) << "the dialog is the main window while it runs";
  EXPECT_TRUE(start_state);
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_STREQ(app.m_pszRegistryKey, "Local AppWizard-Generated Applications");
}

}  // namespace

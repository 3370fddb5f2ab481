// The application object: one per process, its registry key, and commands
// that no window handles reaching its message map.
#include "platform/winapp.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/testing/dialogs.h"
#include "platform/testing/input.h"
#include "probe_dialog.h"

namespace {

// Logs the help command when it reaches the application's own message map, and makes
// SetRegistryKey public so that a test can call it.
class CProbeApp : public CWinApp {
 public:
  std::vector<std::string> log;
  using CWinApp::SetRegistryKey;

 protected:
  afx_msg void OnProbeHelp() { log.push_back("help"); }

  DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(CProbeApp, CWinApp)
  ON_COMMAND(ID_HELP, &CProbeApp::OnProbeHelp)
END_MESSAGE_MAP()
// clang-format on

TEST(WinApp, ThereIsOneApplicationObjectAtATime) {
  EXPECT_EQ(AfxGetApp(), nullptr);
  {
    // The inner block ends the object's life before the last check, which expects the global
    // pointer to be cleared.
    CProbeApp app;
    EXPECT_EQ(AfxGetApp(), &app);
    // The failed constructor must leave the first object registered, as the next line checks.
    EXPECT_THROW(CProbeApp second, std::logic_error);
    EXPECT_EQ(AfxGetApp(), &app);
  }
  EXPECT_EQ(AfxGetApp(), nullptr);
}

TEST(WinApp, SetRegistryKeyRecordsTheKey) {
  CProbeApp app;
  EXPECT_EQ(app.m_pszRegistryKey, nullptr);
  app.SetRegistryKey("Local AppWizard-Generated Applications");
  EXPECT_STREQ(app.m_pszRegistryKey, "Local AppWizard-Generated Applications");
}

TEST(WinApp, CommandsNoWindowHandlesGoToTheApplication) {
  CProbeApp app;
  probe::CProbeDlg dlg;
  platform::seams::ScopedDialog shown(dlg);
  // F1 arrives at the dialog as ID_HELP. CProbeDlg's map has no entry for it, so the command goes
  // on to the application.
  platform::seams::PressKey(dlg, platform::seams::Key::F1);
  EXPECT_EQ(app.log, std::vector<std::string>{"help"});
}

}  // namespace

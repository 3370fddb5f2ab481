// The application object's start-up: the library set-up calls in their
// order, then the main dialog, run modally on this function's stack.
#include "app/kestrune_app.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>

#include "app/kestrune_dlg.h"
#include "render/com_exception.h"

BEGIN_MESSAGE_MAP(CKestruneApp, CWinApp)
  ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CKestruneApp::CKestruneApp() {
  m_dwRestartManagerSupportFlags = AFX_RESTART_MANAGER_SUPPORT_RESTART;
}

CKestruneApp::~CKestruneApp() = default;

BOOL CKestruneApp::InitInstance() {
  INITCOMMONCONTROLSEX InitCtrls{};
  InitCtrls.dwSize = sizeof(InitCtrls);
  InitCtrls.dwICC = ICC_WIN95_CLASSES;
  InitCommonControlsEx(&InitCtrls);

  CWinApp::InitInstance();

  AfxEnableControlContainer();

  std::unique_ptr<CShellManager> pShellManager(new (std::nothrow) CShellManager);

  CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerWindows));

  SetRegistryKey("Local AppWizard-Generated Applications");

  {
    CKestruneDlg dlg;
    m_pMainWnd = &dlg;
    // Whether the dialog could be shown or was closed, the steps are the same.
    dlg.DoModal();

    pShellManager.reset();
    ControlBarCleanUp();
  }
  m_pMainWnd = nullptr;  // the dialog is gone

  // No message loop of the application's own: the program ends here.
  return FALSE;
}

std::string CKestruneApp::DescribeException(std::exception_ptr error) const {
  try {
    std::rethrow_exception(error);
  } catch (const render::ComException& e) {
    char result[16];
    std::snprintf(result, sizeof result, "0x%08X", static_cast<std::uint32_t>(e.hr));
    return "Kestrune cannot draw the board and has to close.\n\nThe call " + e.text +
           " failed with the result " + result + ".";
  } catch (...) {
  }
  return CWinApp::DescribeException(error);
}

// The application object's start-up: the library set-up calls in their
// order, then the main dialog, run modally on this function's stack.
#include "app/kestrune_app.h"

#include <memory>
#include <new>

#include "app/kestrune_dlg.h"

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

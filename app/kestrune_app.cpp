// The application object's start-up: the library set-up calls in their
// order, then the main dialog, run modally on this function's stack.
#include "app/kestrune_app.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "app/kestrune_dlg.h"
#include "kestrune/version.h"
#include "platform/extensions.h"
#include "render/com_exception.h"

namespace {

constexpr const char* kUsage =
    "Usage: kestrune [FILE.maze]\n"
    "       kestrune --help | --version\n"
    "Shows the maze robot, with the maze FILE.maze loaded when one is given.\n";

// The program's command line: at most one file and no option but --help and
// --version; "--" makes the arguments after it file names.
class CKestruneCommandLineInfo final : public CCommandLineInfo {
 public:
  void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast) override {
    std::string param = pszParam;
    if (bFlag != FALSE && !m_FilesOnly) {
      if (param == "-") {
        m_FilesOnly = true;
      } else if (param == "-help" || param == "h") {
        m_Help = true;
      } else if (param == "-version") {
        m_Version = true;
      } else {
        m_Wrong = true;
      }
      return;
    }
    if (bFlag != FALSE) param.insert(0, "-");
    if (m_nShellCommand == FileOpen) {
      m_Wrong = true;  // a second file
      return;
    }
    CCommandLineInfo::ParseParam(param.c_str(), FALSE, bLast);
  }

  bool m_FilesOnly = false;
  bool m_Help = false;
  bool m_Version = false;
  bool m_Wrong = false;
};

}  // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CKestruneApp, CWinApp)
  ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()
// clang-format on

CKestruneApp::CKestruneApp() {
  m_dwRestartManagerSupportFlags = AFX_RESTART_MANAGER_SUPPORT_RESTART;
}

CKestruneApp::~CKestruneApp() = default;

BOOL CKestruneApp::InitInstance() {
  CKestruneCommandLineInfo cmdInfo;
  ParseCommandLine(cmdInfo);
  if (cmdInfo.m_Wrong) {
    std::fputs(kUsage, stderr);
    PostQuitMessage(2);
    return FALSE;
  }
  if (cmdInfo.m_Help) {
    std::fputs(kUsage, stdout);
    return FALSE;
  }
  if (cmdInfo.m_Version) {
    std::printf("kestrune %s\n", kestrune::VERSION);
    return FALSE;
  }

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
    if (cmdInfo.m_nShellCommand == CCommandLineInfo::FileOpen)
      dlg.SetStartFile(cmdInfo.m_strFileName);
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
  return platform::ExceptionText(error);
}

void CKestruneApp::ProcessWndProcException(std::exception_ptr error, UINT) {
  platform::EndWithError(DescribeException(error));
}

// The application object, the program entry that runs it, and the start-up
// calls of the user-interface libraries. Holds no Qt.
#pragma once

#include <string>

#include "platform/wnd.h"

inline constexpr DWORD AFX_RESTART_MANAGER_SUPPORT_RESTART = 0x01;

// The one application of the process. The layer's main() creates the Qt
// application, calls InitInstance of the application object constructed
// before it, then Run when that returned TRUE or ExitInstance when FALSE.
class CWinApp : public CCmdTarget {
 public:
  // Registers this object as the application; a second one throws
  // std::logic_error.
  explicit CWinApp(const char* lpszAppName = nullptr);
  ~CWinApp() override;

  virtual BOOL InitInstance();
  // Runs the event loop until the last window closes; returns ExitInstance.
  virtual int Run();
  virtual int ExitInstance();

  // The program has no help file: the command is accepted and has no effect.
  afx_msg void OnHelp();

  CWnd* m_pMainWnd = nullptr;
  DWORD m_dwRestartManagerSupportFlags = 0;
  const char* m_pszRegistryKey = nullptr;  // as given to SetRegistryKey

 protected:
  // Records the key only: nothing is stored or read under it.
  void SetRegistryKey(const char* lpszRegistryKey);

  DECLARE_MESSAGE_MAP()

 private:
  std::string m_registryKey;
};

// The application object, null before it is constructed.
CWinApp* AfxGetApp();

// Start-up and clean-up calls of the user-interface libraries. Qt needs none
// of them, so they have no effect here.
struct INITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
};
inline constexpr DWORD ICC_WIN95_CLASSES = 0xFF;
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce);

class COccManager;
void AfxEnableControlContainer(COccManager* pOccManager = nullptr);

class CShellManager {
 public:
  CShellManager() = default;
  virtual ~CShellManager() = default;
};

// The framework's run-time class of a visual manager, as RUNTIME_CLASS names it.
struct CRuntimeClass {
  const char* m_lpszClassName;
};
#define RUNTIME_CLASS(class_name) (&class_name::classRuntimeInfo)

class CMFCVisualManager {
 public:
  static void SetDefaultManager(const CRuntimeClass* pRTI);
};

class CMFCVisualManagerWindows : public CMFCVisualManager {
 public:
  static constexpr CRuntimeClass classRuntimeInfo{"CMFCVisualManagerWindows"};
};

void ControlBarCleanUp();

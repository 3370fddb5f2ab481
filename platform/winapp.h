// The application object, the program entry that runs it, and the start-up
// calls of the user-interface libraries. Holds no Qt.
#pragma once

#include <exception>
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
  CWinApp();
  ~CWinApp() override;

  virtual BOOL InitInstance();
  // Runs the event loop until the last window closes; returns ExitInstance.
  virtual int Run();
  virtual int ExitInstance();

  // The framework's help command handler, for a derived application's map.
  // Does nothing here: the program has no help file.
  afx_msg void OnHelp();

  // Called with an exception that escaped a message handler (`message` is
  // the message being handled, 0 outside one). A window program cannot go on
  // from there: this shows DescribeException's words in an error box, writes
  // them to standard error and ends the process with exit status 1.
  [[noreturn]] virtual void ProcessWndProcException(std::exception_ptr error, UINT message);

  CWnd* m_pMainWnd = nullptr;
  DWORD m_dwRestartManagerSupportFlags = 0;
  const char* m_pszRegistryKey = nullptr;  // as given to SetRegistryKey

 protected:
  // The words for `error` in the error box: what() of a std::exception,
  // a general sentence for anything else.
  virtual std::string DescribeException(std::exception_ptr error) const;

  // Records the key in m_pszRegistryKey. Does nothing else here: the
  // program stores and reads no settings.
  void SetRegistryKey(const char* lpszRegistryKey);

  DECLARE_MESSAGE_MAP()

 private:
  std::string m_registryKey;
};

// The application object, null before it is constructed.
CWinApp* AfxGetApp();

// Start-up and clean-up calls of the user-interface libraries, which Qt does
// not need.
struct INITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
};
inline constexpr DWORD ICC_WIN95_CLASSES = 0xFF;
// Does nothing here: Qt's widgets need no registration. TRUE for a record.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce);

class COccManager;
// Does nothing here: there are no embedded controls to host.
void AfxEnableControlContainer(COccManager* pOccManager = nullptr);

// Does nothing here: the file dialogs need no shell manager.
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
  // Does nothing here: the widgets take the style of the Qt platform.
  static void SetDefaultManager(const CRuntimeClass* pRTI);
};

class CMFCVisualManagerWindows : public CMFCVisualManager {
 public:
  static constexpr CRuntimeClass classRuntimeInfo{"CMFCVisualManagerWindows"};
};

// Does nothing here: there are no control bars.
void ControlBarCleanUp();

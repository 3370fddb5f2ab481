// The application object, the program entry that runs it, and the start-up
// calls of the user-interface libraries. Holds no Qt.
#pragma once

#include <exception>
#include <string>

#include "platform/wnd.h"

inline constexpr DWORD AFX_RESTART_MANAGER_SUPPORT_RESTART = 0x01;

// The one application of the process. The layer's main() calls InitInstance
// of the application object constructed before it, then Run when that
// returned TRUE or ExitInstance when FALSE.
class CWinApp : public CCmdTarget {
 public:
  // Registers this object as the application; a second one throws
  // std::logic_error.
  CWinApp();
  ~CWinApp() override;

  // Starts the window system (the Qt application) and returns TRUE. Until
  // then nothing touches it, so a command line answered before this call
  // needs no display, nor a display that can be reached.
  virtual BOOL InitInstance();
  // Runs the event loop until the last window closes; returns ExitInstance.
  virtual int Run();
  // Returns the exit status, the code given to PostQuitMessage (0 without).
  virtual int ExitInstance();

  // The framework's help command handler, for a derived application's map.
  // Does nothing here: the program has no help file.
  afx_msg void OnHelp();

  // Called with an exception that escaped a message handler (`message` is
  // the message being handled, 0 outside one). A window program cannot go on
  // from there: this ends it with platform::EndWithError, in the words of
  // platform::ExceptionText.
  [[noreturn]] virtual void ProcessWndProcException(std::exception_ptr error, UINT message);

  // The application's settings, kept between runs in an INI file: NAME.conf,
  // NAME being m_pszProfileName, in the user's configuration folder
  // ($XDG_CONFIG_HOME, else ~/.config), below the registry key's folder when
  // there is a key. GetProfileInt returns `nDefault` for an entry that is
  // missing or no whole number, and for a file missing, unreadable or garbled.
  UINT GetProfileInt(const char* lpszSection, const char* lpszEntry, int nDefault) const;
  // FALSE when the file could not be written.
  BOOL WriteProfileInt(const char* lpszSection, const char* lpszEntry, int nValue);
  // The same for a text (UTF-8); writing a null text removes the entry.
  std::string GetProfileString(const char* lpszSection, const char* lpszEntry,
                               const char* lpszDefault = nullptr) const;
  BOOL WriteProfileString(const char* lpszSection, const char* lpszEntry, const char* lpszValue);

  CWnd* m_pMainWnd = nullptr;
  DWORD m_dwRestartManagerSupportFlags = 0;
  const char* m_pszRegistryKey = nullptr;  // as given to SetRegistryKey
  // The name the settings are kept under, from SetRegistryKey on (null
  // before): the version block's file description, else the program's name.
  const char* m_pszProfileName = nullptr;

 protected:
  // The settings are kept under this key from now on (see GetProfileInt).
  void SetRegistryKey(const char* lpszRegistryKey);

  DECLARE_MESSAGE_MAP()

 private:
  std::string m_registryKey;
  std::string m_profileName;
};

// The application object, null before it is constructed.
CWinApp* AfxGetApp();

// Ends the application's event loop, if one runs, with `nExitCode` as the
// program's exit status.
void PostQuitMessage(int nExitCode);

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

// The application object and the user-interface start-up calls.
#include "platform/winapp.h"

#include <QApplication>

#include <stdexcept>

namespace {

CWinApp*& TheApp() {
  static CWinApp* app = nullptr;
  return app;
}

}  // namespace

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
  ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CWinApp::CWinApp(const char*) {
  if (TheApp() != nullptr) throw std::logic_error("a process has one application object");
  TheApp() = this;
}

CWinApp::~CWinApp() {
  if (TheApp() == this) TheApp() = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::Run() {
  QApplication::exec();
  return ExitInstance();
}

int CWinApp::ExitInstance() { return 0; }

void CWinApp::OnHelp() {}

void CWinApp::SetRegistryKey(const char* lpszRegistryKey) {
  m_registryKey = lpszRegistryKey != nullptr ? lpszRegistryKey : "";
  m_pszRegistryKey = m_registryKey.c_str();
}

CWinApp* AfxGetApp() { return TheApp(); }

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) {
  return picce != nullptr ? TRUE : FALSE;
}

void AfxEnableControlContainer(COccManager*) {}

void CMFCVisualManager::SetDefaultManager(const CRuntimeClass*) {}

void ControlBarCleanUp() {}

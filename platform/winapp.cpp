// The application object and the user-interface start-up calls.
#include "platform/winapp.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "platform/private/window.h"

namespace {

CWinApp*& TheApp() {
  static CWinApp* app = nullptr;
  return app;
}

}  // namespace

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp() {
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

namespace {

std::string WhatOf(std::exception_ptr error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "An unexpected error occurred.";
}

// The last thing the program does: says why, in a box and on standard error.
[[noreturn]] void EndWithError(const std::string& text) {
  platform::HandlersStopped() = true;
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  if (QApplication::instance() != nullptr) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(),
                    QString::fromStdString(text), QMessageBox::Ok);
    box.exec();
  }
  // The windows and objects of the program are in no state to be torn down.
  std::fflush(nullptr);
  std::_Exit(EXIT_FAILURE);
}

}  // namespace

std::string CWinApp::DescribeException(std::exception_ptr error) const { return WhatOf(error); }

void CWinApp::ProcessWndProcException(std::exception_ptr error, UINT) {
  EndWithError(DescribeException(error));
}

bool& platform::HandlersStopped() {
  static bool stopped = false;
  return stopped;
}

void platform::EndOnHandlerException(std::exception_ptr error, UINT message) {
  if (CWinApp* app = AfxGetApp()) app->ProcessWndProcException(error, message);
  EndWithError(WhatOf(error));
}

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

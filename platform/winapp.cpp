// The application object and the user-interface start-up calls.
#include "platform/winapp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QThread>

#include <functional>
#include <stdexcept>
#include <utility>

#include "platform/extensions.h"
#include "platform/private/entry.h"
#include "platform/private/window.h"
#include "platform/resources.h"

namespace {

// A function-local static is set up on first use, so an application object constructed as a global
// finds the slot ready, whatever the order of static initialisation between files.
CWinApp*& TheApp() {
  static CWinApp* app = nullptr;
  return app;
}

// Kept apart from the return value of Qt's loop, so a code posted while no loop runs still reaches
// ExitInstance.
int& QuitCode() {
  static int code = 0;
  return code;
}

}  // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()
// clang-format on

CWinApp::CWinApp() {
  // Checked before the slot is written, so a refused second object leaves the first one
  // registered.
  if (TheApp() != nullptr) throw std::logic_error("a process has one application object");
  TheApp() = this;
}

CWinApp::~CWinApp() {
  if (TheApp() == this) TheApp() = nullptr;
}

std::function<void()>& platform::WindowSystemStarter() {
  static std::function<void()> starter;
  return starter;
}

// The exchange empties the slot before the starter runs, so a second call, even one made from
// inside the starter, does nothing.
void platform::StartWindowSystem() {
  if (const std::function<void()> start = std::exchange(WindowSystemStarter(), nullptr)) start();
}

BOOL CWinApp::InitInstance() {
  platform::StartWindowSystem();
  return TRUE;
}

// The result of exec() is dropped: after PostQuitMessage(3) inside the loop, ExitInstance returns
// the stored 3, and without a post it returns 0.
int CWinApp::Run() {
  QApplication::exec();
  return ExitInstance();
}

int CWinApp::ExitInstance() { return QuitCode(); }

void PostQuitMessage(int nExitCode) {
  QuitCode() = nExitCode;
  // Qt's exit() with no loop running would end the next loop at its start.
  if (QThread::currentThread()->loopLevel() > 0) QApplication::exit(nExitCode);
}

void CWinApp::OnHelp() {}

void CWinApp::ProcessWndProcException(std::exception_ptr error, UINT) {
  platform::EndWithError(platform::ExceptionText(error));
}

// HWND__::Deliver reads this flag and drops its message once it is true; a direct HWND__::Send
// does not look at it.
bool& platform::HandlersStopped() {
  static bool stopped = false;
  return stopped;
}

void platform::EndOnHandlerException(std::exception_ptr error, UINT message) {
  // The application's override comes first. ProcessWndProcException does not return, so the line
  // below is reached when no application object exists.
  if (CWinApp* app = AfxGetApp()) app->ProcessWndProcException(error, message);
  platform::EndWithError(platform::ExceptionText(error));
}

// The public pointers point into strings this object owns, so the caller's text need not outlive
// the call. The next call changes those strings, so a pointer copied earlier must not be kept.
void CWinApp::SetRegistryKey(const char* lpszRegistryKey) {
  m_registryKey = lpszRegistryKey != nullptr ? lpszRegistryKey : "";
  m_pszRegistryKey = m_registryKey.c_str();
  const platform::VersionResource* version = platform::FindVersion();
  m_profileName = version != nullptr && version->file_description != nullptr
                      ? version->file_description
                      : QCoreApplication::applicationName().toStdString();
  m_pszProfileName = m_profileName.c_str();
}

// With the folder /home/u/.config, key "Key" and name "App", the result is
// /home/u/.config/Key/App.conf, in the file system's encoding. An empty result means there is no
// folder: reads then give their default and writes FALSE.
std::string platform::ProfileFileOf(const CWinApp& app) {
  // Looked up at each call, so that the environment of the moment counts.
  QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (folder.isEmpty()) return {};
  if (app.m_pszRegistryKey != nullptr && *app.m_pszRegistryKey != '\0')
    folder += u'/' + QString::fromUtf8(app.m_pszRegistryKey);
  // A null or empty profile name is replaced by Qt's application name at the time of the call, so
  // settings work without SetRegistryKey too.
  const QString name = app.m_pszProfileName != nullptr && *app.m_pszProfileName != '\0'
                           ? QString::fromUtf8(app.m_pszProfileName)
                           : QCoreApplication::applicationName();
  return QFile::encodeName(QDir::cleanPath(folder + u'/' + name + QStringLiteral(".conf")))
      .toStdString();
}

namespace {

QString PathOf(const std::string& file) {
  return QFile::decodeName(QByteArray::fromStdString(file));
}

// QSettings splits a key at the slash: section "View" and entry "Zoom" give "View/Zoom", kept as
// Zoom under [View]. Null counts as empty.
QString ProfileKey(const char* section, const char* entry) {
  return QString::fromUtf8(section != nullptr ? section : "") + u'/' +
         QString::fromUtf8(entry != nullptr ? entry : "");
}

}  // namespace

UINT CWinApp::GetProfileInt(const char* lpszSection, const char* lpszEntry, int nDefault) const {
  // A negative default survives the unsigned return type: -1 comes back as 4294967295, which is -1
  // again when cast to int.
  const auto fallback = static_cast<UINT>(nDefault);
  const std::string path = platform::ProfileFileOf(*this);
  if (path.empty()) return fallback;
  const QSettings settings(PathOf(path), QSettings::IniFormat);
  if (settings.status() != QSettings::NoError) return fallback;
  const QVariant value = settings.value(ProfileKey(lpszSection, lpszEntry));
  if (!value.isValid()) return fallback;
  bool whole = false;
  // INI values are read as text, so the number is parsed here: " 12 " gives 12, while "12px",
  // "1.5" or a number beyond int leaves `whole` false and gives the default.
  const int number = value.toString().trimmed().toInt(&whole);
  return whole ? static_cast<UINT>(number) : fallback;
}

BOOL CWinApp::WriteProfileInt(const char* lpszSection, const char* lpszEntry, int nValue) {
  const std::string path = platform::ProfileFileOf(*this);
  if (path.empty()) return FALSE;
  QSettings settings(PathOf(path), QSettings::IniFormat);
  settings.setValue(ProfileKey(lpszSection, lpszEntry), nValue);
  // Writes the file now, so that status() can report a failure; left to the destructor, the write
  // would come after the result is settled.
  settings.sync();
  return settings.status() == QSettings::NoError ? TRUE : FALSE;
}

std::string CWinApp::GetProfileString(const char* lpszSection, const char* lpszEntry,
                                      const char* lpszDefault) const {
  const std::string fallback = lpszDefault != nullptr ? lpszDefault : "";
  const std::string path = platform::ProfileFileOf(*this);
  if (path.empty()) return fallback;
  const QSettings settings(PathOf(path), QSettings::IniFormat);
  if (settings.status() != QSettings::NoError) return fallback;
  const QVariant value = settings.value(ProfileKey(lpszSection, lpszEntry));
  // A text the file holds unquoted with commas in it reads as a list.
  if (value.typeId() == QMetaType::QStringList)
    return value.toStringList().join(u',').toStdString();
  // A missing entry gives the default; an entry present but empty gives the empty text.
  return value.isValid() ? value.toString().toStdString() : fallback;
}

BOOL CWinApp::WriteProfileString(const char* lpszSection, const char* lpszEntry,
                                 const char* lpszValue) {
  const std::string path = platform::ProfileFileOf(*this);
  if (path.empty()) return FALSE;
  QSettings settings(PathOf(path), QSettings::IniFormat);
  // Null and empty differ: an empty text is stored as an entry with no text. QSettings::remove
  // also drops keys nested below the one named.
  if (lpszValue == nullptr) {
    settings.remove(ProfileKey(lpszSection, lpszEntry));
  } else {
    settings.setValue(ProfileKey(lpszSection, lpszEntry), QString::fromUtf8(lpszValue));
  }
  settings.sync();
  return settings.status() == QSettings::NoError ? TRUE : FALSE;
}

CWinApp* AfxGetApp() { return TheApp(); }

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) {
  return picce != nullptr ? TRUE : FALSE;
}

void AfxEnableControlContainer(COccManager*) {}

void CMFCVisualManager::SetDefaultManager(const CRuntimeClass*) {}

void ControlBarCleanUp() {}

// The program entry: the Qt application around the one application object.
#include <QApplication>
#include <QString>

#include <cstdio>
#include <exception>

#include "platform/resources.h"
#include "platform/winapp.h"

int main(int argc, char** argv) {
  QApplication qt_app(argc, argv);
  // Qt has removed the options it took from argv.
  for (int i = 1; i < argc; ++i) platform::ProcessArguments().emplace_back(argv[i]);
  if (const platform::VersionResource* version = platform::FindVersion()) {
    QApplication::setApplicationName(QString::fromUtf8(version->file_description));
    QApplication::setApplicationVersion(QString::fromUtf8(version->product_version));
    // The desktop entry is named after the executable: "Kestrune.exe" -> "kestrune".
    QApplication::setDesktopFileName(
        QString::fromUtf8(version->internal_name).section(u'.', 0, 0).toLower());
  }
  CWinApp* app = AfxGetApp();
  if (app == nullptr) {
    std::fputs("The program has no application object.\n", stderr);
    return 1;
  }
  try {
    return app->InitInstance() != FALSE ? app->Run() : app->ExitInstance();
  } catch (...) {
    app->ProcessWndProcException(std::current_exception(), 0);
  }
}

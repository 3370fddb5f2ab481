// The program entry: the Qt application around the one application object.
#include <QApplication>
#include <QString>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "platform/extensions.h"
#include "platform/resources.h"
#include "platform/winapp.h"

namespace {

// Whether Qt has a window system to start on: a display, or a platform named
// in the environment or on the command line. Without one a GUI application
// cannot even be made, and Qt would abort before the program has read its
// command line.
bool HasWindowSystem(int argc, char** argv) {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    if (!qEnvironmentVariableIsEmpty(name)) return true;
  }
  // As Qt reads it: "-platform NAME" or "--platform NAME", never without a name.
  for (int i = 1; i + 1 < argc; ++i) {
    const char* option = argv[i][0] == '-' && argv[i][1] == '-' ? argv[i] + 1 : argv[i];
    if (std::strcmp(option, "-platform") == 0) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Without a window system the program still answers its command line
  // (help, a wrong argument); its dialog then says that it cannot be shown.
  const std::unique_ptr<QCoreApplication> qt_app =
      HasWindowSystem(argc, argv) ? std::make_unique<QApplication>(argc, argv)
                                  : std::make_unique<QCoreApplication>(argc, argv);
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

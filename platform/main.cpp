// The program entry: the command line taken as Qt would leave it, then the
// one application object, with the Qt application made only when the
// application starts its window system.
#include <QApplication>
#include <QString>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/extensions.h"
#include "platform/private/entry.h"
#include "platform/resources.h"
#include "platform/winapp.h"

namespace {

// How Qt takes one of its options from the command line.
enum class Takes {
  Alone,      // -reverse
  Value,      // with the argument after it; alone when it is the last
  NextIfAny,  // with the argument after it; not at all when it is the last
  Joined,     // -style=NAME: the name holds the option up to its "="
};

struct QtOption {
  std::string_view name;
  Takes takes;
};

// Qt's own options, in the passes in which Qt 6 takes them out of argv while
// its application is made: the platform's, the X11 platform's, the core's,
// the widgets' and the GUI's. Each pass sees what the passes before it left.
// Qt takes the X11 options only on X11, the window system Debian's Qt starts
// on by default; they are taken here whatever the platform, since they mean
// nothing to the program either.
// -geometry, -title and -icon are X11's names for the -qwindow options.
constexpr QtOption kPlatformPass[] = {
    {"-platformpluginpath", Takes::Value},
    {"-platform", Takes::Value},
    {"-platformtheme", Takes::Value},
    {"-qwindowgeometry", Takes::Value},
    {"-geometry", Takes::Value},
    {"-qwindowtitle", Takes::Value},
    {"-title", Takes::Value},
    {"-qwindowicon", Takes::Value},
    {"-icon", Takes::Value},
};
constexpr QtOption kX11Pass[] = {
    {"-display", Takes::NextIfAny}, {"-name", Takes::NextIfAny}, {"-visual", Takes::NextIfAny},
    {"-nograb", Takes::Alone},      {"-dograb", Takes::Alone},
};
constexpr QtOption kCorePass[] = {
    {"-qmljsdebugger=", Takes::Joined},
    {"-qmljsdebugger", Takes::NextIfAny},
};
constexpr QtOption kWidgetsPass[] = {
    {"-qdevel", Takes::Alone},       {"-qdebug", Takes::Alone},
    {"-stylesheet=", Takes::Joined}, {"-stylesheet", Takes::NextIfAny},
    {"-widgetcount", Takes::Alone},
};
constexpr QtOption kGuiPass[] = {
    {"-plugin", Takes::Value},      {"-reverse", Takes::Alone}, {"-session", Takes::NextIfAny},
    {"-testability", Takes::Alone}, {"-style=", Takes::Joined}, {"-style", Takes::NextIfAny},
};

template <std::size_t N>
std::vector<std::string> TakePass(const std::vector<std::string>& arguments,
                                  const QtOption (&pass)[N]) {
  std::vector<std::string> left;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    // Qt reads "--name" as "-name".
    if (argument.size() > 1 && argument[0] == '-' && argument[1] == '-') argument.remove_prefix(1);
    const QtOption* taken = nullptr;
    for (const QtOption& option : pass) {
      const bool matches = option.takes == Takes::Joined ? argument.starts_with(option.name)
                                                         : argument == option.name;
      if (matches) {
        taken = &option;
        break;
      }
    }
    if (taken == nullptr || (taken->takes == Takes::NextIfAny && i + 1 == arguments.size())) {
      left.push_back(arguments[i]);
    } else if (taken->takes == Takes::Value || taken->takes == Takes::NextIfAny) {
      ++i;
    }
  }
  return left;
}

// The arguments after the program's name as Qt leaves them once it has taken
// its own, without making a Qt application: the program reads its command
// line before any window system is started.
std::vector<std::string> WithoutQtOptions(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  arguments = TakePass(arguments, kPlatformPass);
  arguments = TakePass(arguments, kX11Pass);
  arguments = TakePass(arguments, kCorePass);
  arguments = TakePass(arguments, kWidgetsPass);
  return TakePass(arguments, kGuiPass);
}

// Whether Qt has a window system to start on: a display, or a platform named
// in the environment or on the command line. Without one a GUI application
// cannot even be made: Qt would abort.
bool HasWindowSystem(int argc, char** argv) {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    if (!qEnvironmentVariableIsEmpty(name)) return true;
  }
  // "-platform NAME" or "--platform NAME", never without a name.
  for (int i = 1; i + 1 < argc; ++i) {
    const char* option = argv[i][0] == '-' && argv[i][1] == '-' ? argv[i] + 1 : argv[i];
    if (std::strcmp(option, "-platform") == 0) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  platform::ProcessArguments() = WithoutQtOptions(argc, argv);
  // Kept by Qt without an application, for the one made later.
  if (const platform::VersionResource* version = platform::FindVersion()) {
    QApplication::setApplicationName(QString::fromUtf8(version->file_description));
    QApplication::setApplicationVersion(QString::fromUtf8(version->product_version));
    // The desktop entry is named after the executable: "Kestrune.exe" -> "kestrune".
    QApplication::setDesktopFileName(
        QString::fromUtf8(version->internal_name).section(u'.', 0, 0).toLower());
  }
  // Without a window system a core application only: the dialog then says
  // that it cannot be shown.
  std::unique_ptr<QCoreApplication> qt_app;
  platform::WindowSystemStarter() = [&qt_app, &argc, argv] {
    qt_app = HasWindowSystem(argc, argv) ? std::make_unique<QApplication>(argc, argv)
                                         : std::make_unique<QCoreApplication>(argc, argv);
  };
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

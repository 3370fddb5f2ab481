// main() of the GUI tests: one Qt application for the whole run, made only
// when tests run, so that listing them needs no display; the watcher that
// answers boxes; and the seams' failures reported as test failures.
#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/testing/failure.h"
#include "platform/testing/private/watcher.h"

namespace {

class GuiEnvironment final : public ::testing::Environment {
 public:
  GuiEnvironment(int argc, char** argv) : m_argc(argc), m_argv(argv) {}

  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    // Settings the tests write stay in a folder of this run's own, and the
    // user's settings never reach a test.
    if (m_config.isValid()) qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    platform::seams::SetFailureHandler(
        [](const std::string& message) { ADD_FAILURE() << message; });
    m_app = std::make_unique<QApplication>(m_argc, m_argv);
    // Dialogs come and go between tests; closing one must not end the loops of the next.
    QApplication::setQuitOnLastWindowClosed(false);
    m_watcher = std::make_unique<platform::seams::Watcher>();
    m_app->installEventFilter(m_watcher.get());
  }

  void TearDown() override {
    m_app->removeEventFilter(m_watcher.get());
    m_watcher.reset();
    m_app.reset();
    platform::seams::SetFailureHandler(nullptr);
  }

 private:
  QTemporaryDir m_config;
  int m_argc;  // QApplication keeps a reference to it
  char** m_argv;
  std::unique_ptr<QApplication> m_app;
  std::unique_ptr<platform::seams::Watcher> m_watcher;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new GuiEnvironment(argc, argv));
  return RUN_ALL_TESTS();
}

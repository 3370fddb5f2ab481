// main() of the GUI tests: one Qt application for the whole run, made only
// when tests run, so that listing them needs no display.
#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "platform/testing/watcher_private.h"

namespace {

class GuiEnvironment final : public ::testing::Environment {
 public:
  GuiEnvironment(int argc, char** argv) : argc_(argc), argv_(argv) {}

  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    // Settings the tests write stay in a folder of this run's own, and the
    // user's settings never reach a test.
    if (config_.isValid()) qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
    app_ = std::make_unique<QApplication>(argc_, argv_);
    // Dialogs come and go between tests; closing one must not end the loops of the next.
    QApplication::setQuitOnLastWindowClosed(false);
    watcher_ = std::make_unique<platform::testing::Watcher>();
    app_->installEventFilter(watcher_.get());
  }

  void TearDown() override {
    app_->removeEventFilter(watcher_.get());
    watcher_.reset();
    app_.reset();
  }

 private:
  QTemporaryDir config_;
  int argc_;  // QApplication keeps a reference to it
  char** argv_;
  std::unique_ptr<QApplication> app_;
  std::unique_ptr<platform::testing::Watcher> watcher_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new GuiEnvironment(argc, argv));
  return RUN_ALL_TESTS();
}

// The application event filter behind the modal-box answers and the scripts
// run inside DoModal. Private to the test seams.
#pragma once

#include <QFileDialog>
#include <QMessageBox>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "platform/testing/testing.h"

namespace platform::testing {

class Watcher final : public QObject {
 public:
  Watcher();
  ~Watcher() override;

  // The watcher of the running GUI test environment; throws std::logic_error
  // when there is none.
  static Watcher& Get();
  static Watcher* Find() { return instance_; }

  void Arm(std::shared_ptr<MessageBoxAnswer::State> state);
  void Arm(std::shared_ptr<FileDialogAnswer::State> state);
  void Disarm(const MessageBoxAnswer::State* state);
  void Disarm(const FileDialogAnswer::State* state);
  // `dialog` null: the next dialog shown.
  void SetScript(CDialog* dialog, std::function<void(CDialog&)> run);
  void ClearScript();

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  struct Script {
    CDialog* dialog;
    std::function<void(CDialog&)> run;
  };

  void TakeMessageBox(QMessageBox& box);
  void TakeFileDialog(QFileDialog& dialog);

  static Watcher* instance_;
  std::deque<std::shared_ptr<MessageBoxAnswer::State>> boxes_;
  std::deque<std::shared_ptr<FileDialogAnswer::State>> files_;
  std::optional<Script> script_;
};

}  // namespace platform::testing

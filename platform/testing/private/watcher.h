// The application event filter behind the modal-box answers and the scripts
// run inside DoModal; the GUI tests' main() installs one. Private to the test
// seams.
#pragma once

#include <QFileDialog>
#include <QMessageBox>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "platform/testing/answer.h"

namespace platform::seams {

class Watcher final : public QObject {
 public:
  Watcher();
  ~Watcher() override;

  // The watcher of the running GUI test environment; throws std::logic_error
  // when there is none.
  static Watcher& Get();
  static Watcher* Find() { return m_instance; }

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

  static Watcher* m_instance;
  std::deque<std::shared_ptr<MessageBoxAnswer::State>> m_boxes;
  std::deque<std::shared_ptr<FileDialogAnswer::State>> m_files;
  std::optional<Script> m_script;
};

}  // namespace platform::seams

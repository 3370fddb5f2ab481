// Answering modal boxes, file dialogs and modal dialogs: an answer is armed
// before the action that shows the box, and the boxes take the armed answers
// in order; a script runs inside the modal loop of a dialog. A box that comes
// while no answer is armed, an answer no box took and a script that leaves
// its dialog open are reported as failures (failure.h), and the box or
// dialog is closed so that nothing hangs. Needs the watcher that the GUI
// tests' main() installs. Used only by tests. Holds no Qt.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialog.h"

namespace platform::seams {

// ---------------------------------------------------------------------------
// Modal dialogs.

// Runs dialog.DoModal() with `script` run inside its modal loop once the
// window is shown. A script that leaves the dialog open is a failure, and
// the dialog is then ended with IDABORT so that the test goes on.
inline constexpr int IDABORT = 3;
INT_PTR RunModal(CDialog& dialog, const std::function<void()>& script);

// Runs `script` inside the modal loop of the next dialog that is shown, for
// dialogs whose DoModal the test does not call itself. The same rules as
// RunModal apply.
void RunInNextDialog(std::function<void(CDialog&)> script);

// ---------------------------------------------------------------------------
// Message boxes.

enum class BoxIcon { None, Information, Warning, Critical, Question };

struct MessageBoxRecord {
  std::string text;
  std::string caption;
  BoxIcon icon = BoxIcon::None;
  std::vector<std::string> buttons;  // their texts, in the box's order
  bool application_modal = false;
  HWND owner = nullptr;  // the window that owns the box
};

struct MessageBoxRequest {
  int press = IDOK;
  std::function<bool()> when;
};

// ---------------------------------------------------------------------------
// File dialogs.

enum class FileDialogKind { Open, Save };

struct FileDialogRecord {
  FileDialogKind kind = FileDialogKind::Open;
  std::string default_suffix;
  std::vector<std::string> name_filters;
  bool existing_file_only = false;
  bool confirm_overwrite = false;
  bool application_modal = false;
  HWND owner = nullptr;
};

// ---------------------------------------------------------------------------
// Answers.

// An answer to the next box of one kind, armed from its construction on:
// `Request` is what it does to the box, `Shown` what it reads of it.
template <class Request, class Shown>
class ArmedAnswer {
 public:
  // A failure when no box took this answer.
  ~ArmedAnswer();
  ArmedAnswer(const ArmedAnswer&) = delete;
  ArmedAnswer& operator=(const ArmedAnswer&) = delete;

  bool Answered() const;
  // Runs the event loop until a box took the answer; a failure, and false,
  // when `deadline` passed first.
  bool Wait(std::chrono::milliseconds deadline = std::chrono::seconds(10));
  // What the box showed; empty before it was answered.
  const Shown& Record() const;

  struct State;

 protected:
  // `what` names the kind of box in the failures.
  ArmedAnswer(Request request, const char* what);

 private:
  std::shared_ptr<State> m_state;
};

extern template class ArmedAnswer<MessageBoxRequest, MessageBoxRecord>;
extern template class ArmedAnswer<std::optional<std::string>, FileDialogRecord>;

class MessageBoxAnswer : public ArmedAnswer<MessageBoxRequest, MessageBoxRecord> {
 public:
  // Presses the box's accepting button (press = IDOK), its rejecting one
  // (IDCANCEL) or its declining one (IDNO: No, Discard), at once or, with
  // `when`, once `when` is true; the box's modal loop goes on meanwhile.
  explicit MessageBoxAnswer(int press = IDOK, std::function<bool()> when = nullptr)
      : ArmedAnswer({press, std::move(when)}, "message box") {}
};

// Chooses `path` (the file system's bytes) and accepts, or cancels when
// there is no path. The dialog's own checks still apply (an open dialog
// refuses a missing file; a save dialog may ask before replacing a file).
class FileDialogAnswer : public ArmedAnswer<std::optional<std::string>, FileDialogRecord> {
 public:
  explicit FileDialogAnswer(std::optional<std::string> path)
      : ArmedAnswer(std::move(path), "file dialog") {}
};

}  // namespace platform::seams

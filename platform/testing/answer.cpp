// Answers to modal boxes and file dialogs, and scripts run inside DoModal:
// an application event filter takes each box as it is shown.
#include "platform/testing/answer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <stdexcept>
#include <string>

#include "platform/private/window.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/failure.h"
#include "platform/testing/private/watcher.h"

namespace platform::seams {

template <class Request, class Shown>
struct ArmedAnswer<Request, Shown>::State {
  Request request;
  const char* what = "";
  bool answered = false;
  bool reported = false;  // its absence has been reported already
  Shown record;
};

namespace {

constexpr int kPollMs = 5;

std::string Utf8(const QString& text) { return text.toStdString(); }

BoxIcon IconOf(QMessageBox::Icon icon) {
  switch (icon) {
    case QMessageBox::Information:
      return BoxIcon::Information;
    case QMessageBox::Warning:
      return BoxIcon::Warning;
    case QMessageBox::Critical:
      return BoxIcon::Critical;
    case QMessageBox::Question:
      return BoxIcon::Question;
    case QMessageBox::NoIcon:
      break;
  }
  return BoxIcon::None;
}

QAbstractButton* ButtonFor(QMessageBox& box, int press) {
  for (QAbstractButton* button : box.buttons()) {
    const QMessageBox::ButtonRole role = box.buttonRole(button);
    const bool accepting = role == QMessageBox::AcceptRole || role == QMessageBox::YesRole;
    const bool rejecting = role == QMessageBox::RejectRole || role == QMessageBox::NoRole;
    const bool declining = role == QMessageBox::NoRole || role == QMessageBox::DestructiveRole;
    if ((press == IDOK && accepting) || (press == IDCANCEL && rejecting) ||
        (press == IDNO && declining)) {
      return button;
    }
  }
  return nullptr;
}

void Answer(QMessageBox& box, int press) {
  QAbstractButton* button = ButtonFor(box, press);
  if (button == nullptr) {
    ReportFailure("The message box \"" + Utf8(box.text()) + "\" has no button for answer " +
                  std::to_string(press));
    button = box.escapeButton() != nullptr ? box.escapeButton() : box.buttons().value(0);
  }
  if (button != nullptr) {
    button->click();
  } else {
    box.reject();
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The watcher of modal boxes and modal dialogs.

Watcher* Watcher::m_instance = nullptr;

Watcher::Watcher() { m_instance = this; }
Watcher::~Watcher() { m_instance = nullptr; }

Watcher& Watcher::Get() {
  if (m_instance == nullptr) throw std::logic_error("the GUI test environment is not set up");
  return *m_instance;
}

bool Watcher::eventFilter(QObject* object, QEvent* event) {
  if (event->type() != QEvent::Show) return false;
  if (auto* box = qobject_cast<QMessageBox*>(object)) {
    QPointer<QMessageBox> guard(box);
    QTimer::singleShot(0, box, [this, guard] {
      if (guard) TakeMessageBox(*guard);
    });
  } else if (auto* dialog = qobject_cast<QFileDialog*>(object)) {
    QPointer<QFileDialog> guard(dialog);
    QTimer::singleShot(0, dialog, [this, guard] {
      if (guard) TakeFileDialog(*guard);
    });
  } else if (auto* window = dynamic_cast<DialogWindow*>(object); window != nullptr && m_script) {
    auto* target = dynamic_cast<CDialog*>(window->Handle().wnd);
    if (target == nullptr || (m_script->dialog != nullptr && m_script->dialog != target))
      return false;
    std::function<void(CDialog&)> script = std::move(m_script->run);
    m_script.reset();
    QTimer::singleShot(0, window, [target, script] {
      script(*target);
      if (IsOpen(*target)) {
        ReportFailure("The script left the modal dialog open");
        target->EndDialog(IDABORT);
      }
    });
  }
  return false;
}

void Watcher::TakeMessageBox(QMessageBox& box) {
  MessageBoxRecord record;
  record.text = Utf8(box.text());
  record.caption = Utf8(box.windowTitle());
  record.icon = IconOf(box.icon());
  for (QAbstractButton* button : box.buttons())
    record.buttons.push_back(Utf8(button->text().remove(u'&')));
  record.application_modal = box.windowModality() == Qt::ApplicationModal;
  record.owner = HWND__::Of(box.parentWidget());

  if (m_boxes.empty()) {
    ReportFailure("A message box nobody expected: \"" + record.text + "\" (" + record.caption +
                  ")");
    Answer(box, IDOK);
    return;
  }
  std::shared_ptr<MessageBoxAnswer::State> state = m_boxes.front();
  m_boxes.pop_front();
  state->record = record;
  auto answer = [state, guard = QPointer<QMessageBox>(&box)] {
    state->answered = true;
    if (guard) Answer(*guard, state->request.press);
  };
  if (!state->request.when || state->request.when()) {
    answer();
    return;
  }
  auto* poll = new QTimer(&box);
  QObject::connect(poll, &QTimer::timeout, poll, [state, poll, answer] {
    if (!state->request.when()) return;
    poll->stop();
    answer();
  });
  poll->start(kPollMs);
}

void Watcher::TakeFileDialog(QFileDialog& dialog) {
  FileDialogRecord record;
  record.kind =
      dialog.acceptMode() == QFileDialog::AcceptSave ? FileDialogKind::Save : FileDialogKind::Open;
  record.default_suffix = Utf8(dialog.defaultSuffix());
  for (const QString& filter : dialog.nameFilters()) record.name_filters.push_back(Utf8(filter));
  record.existing_file_only = dialog.fileMode() == QFileDialog::ExistingFile;
  record.confirm_overwrite = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
  record.application_modal = dialog.windowModality() == Qt::ApplicationModal;
  record.owner = HWND__::Of(dialog.parentWidget());

  if (m_files.empty()) {
    ReportFailure("A file dialog nobody expected");
    dialog.reject();
    return;
  }
  std::shared_ptr<FileDialogAnswer::State> state = m_files.front();
  m_files.pop_front();
  state->record = record;
  state->answered = true;
  if (state->request) {
    dialog.selectFile(QFile::decodeName(QByteArray::fromStdString(*state->request)));
    static_cast<QDialog&>(dialog).accept();  // QFileDialog's own checks run
  } else {
    dialog.reject();
  }
}

void Watcher::Arm(std::shared_ptr<MessageBoxAnswer::State> state) {
  m_boxes.push_back(std::move(state));
}
void Watcher::Arm(std::shared_ptr<FileDialogAnswer::State> state) {
  m_files.push_back(std::move(state));
}

void Watcher::Disarm(const MessageBoxAnswer::State* state) {
  std::erase_if(m_boxes, [state](const auto& armed) { return armed.get() == state; });
}
void Watcher::Disarm(const FileDialogAnswer::State* state) {
  std::erase_if(m_files, [state](const auto& armed) { return armed.get() == state; });
}

void Watcher::SetScript(CDialog* dialog, std::function<void(CDialog&)> run) {
  m_script = Script{dialog, std::move(run)};
}
void Watcher::ClearScript() { m_script.reset(); }

// ---------------------------------------------------------------------------
// Modal dialogs.

INT_PTR RunModal(CDialog& dialog, const std::function<void()>& script) {
  Watcher& watcher = Watcher::Get();
  watcher.SetScript(&dialog, [script](CDialog&) { script(); });
  const INT_PTR result = dialog.DoModal();
  watcher.ClearScript();
  return result;
}

void RunInNextDialog(std::function<void(CDialog&)> script) {
  Watcher::Get().SetScript(nullptr, std::move(script));
}

// ---------------------------------------------------------------------------
// Answers.

template <class Request, class Shown>
ArmedAnswer<Request, Shown>::ArmedAnswer(Request request, const char* what)
    : m_state(std::make_shared<State>()) {
  m_state->request = std::move(request);
  m_state->what = what;
  Watcher::Get().Arm(m_state);
}

// A box that never took the answer is reported once, whether it was waited
// for or not.
template <class Request, class Shown>
ArmedAnswer<Request, Shown>::~ArmedAnswer() {
  if (m_state->answered) return;
  if (!m_state->reported)
    ReportFailure(std::string("An expected ") + m_state->what + " never came");
  if (Watcher* watcher = Watcher::Find()) watcher->Disarm(m_state.get());
}

template <class Request, class Shown>
bool ArmedAnswer<Request, Shown>::Answered() const {
  return m_state->answered;
}

template <class Request, class Shown>
bool ArmedAnswer<Request, Shown>::Wait(std::chrono::milliseconds deadline) {
  State& state = *m_state;
  if (QTest::qWaitFor([&state] { return state.answered; }, static_cast<int>(deadline.count())))
    return true;
  if (!state.reported) {
    ReportFailure(std::string("No ") + state.what + " came within " +
                  std::to_string(deadline.count()) + " ms");
  }
  state.reported = true;
  return false;
}

template <class Request, class Shown>
const Shown& ArmedAnswer<Request, Shown>::Record() const {
  return m_state->record;
}

template class ArmedAnswer<MessageBoxRequest, MessageBoxRecord>;
template class ArmedAnswer<std::optional<std::string>, FileDialogRecord>;

}  // namespace platform::seams

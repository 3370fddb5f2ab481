// The test seams on Qt: QTest's event simulation for input, an application
// event filter that answers modal boxes as they are shown, and the first-paint
// watch of the start-up benchmark.
#include "platform/testing/testing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <string>

#include "platform/testing/watcher_private.h"
#include "platform/window_private.h"

namespace platform::testing {

struct MessageBoxAnswer::State {
  int press = IDOK;
  std::function<bool()> when;
  bool answered = false;
  bool reported = false;  // its absence has failed the test already
  MessageBoxRecord record;
};

struct FileDialogAnswer::State {
  std::optional<std::string> path;
  bool answered = false;
  bool reported = false;
  FileDialogRecord record;
};

namespace {

constexpr int kPollMs = 5;
constexpr int kExposeTimeoutMs = 5000;

std::string Utf8(const QString& text) { return text.toStdString(); }

QWidget& WidgetOf(CWnd& window) {
  HWND hwnd = window.GetSafeHwnd();
  QWidget* widget = hwnd != nullptr ? hwnd->widget.data() : nullptr;
  if (widget == nullptr) throw std::logic_error("the window does not exist");
  return *widget;
}

DialogWindow& DialogOf(CWnd& dialog) {
  auto* window = dynamic_cast<DialogWindow*>(&WidgetOf(dialog));
  if (window == nullptr) throw std::logic_error("the window is not a dialog");
  return *window;
}

QWindow& QWindowOf(CWnd& window) {
  QWidget& widget = WidgetOf(window);
  QWindow* handle = widget.window()->windowHandle();
  if (handle == nullptr) throw std::logic_error("the window is not shown");
  return *handle;
}

// A point of the window's client area in its top-level window's coordinates.
QPoint InTopLevel(CWnd& window, int x, int y) {
  QWidget& widget = WidgetOf(window);
  return widget.mapTo(widget.window(), QPoint(x, y));
}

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
    if ((press == IDOK && accepting) || (press == IDCANCEL && rejecting)) return button;
  }
  return nullptr;
}

void Answer(QMessageBox& box, int press) {
  QAbstractButton* button = ButtonFor(box, press);
  if (button == nullptr) {
    ADD_FAILURE() << "The message box \"" << Utf8(box.text()) << "\" has no button for answer "
                  << press;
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

Watcher* Watcher::instance_ = nullptr;

Watcher::Watcher() { instance_ = this; }
Watcher::~Watcher() { instance_ = nullptr; }

Watcher& Watcher::Get() {
  if (instance_ == nullptr) throw std::logic_error("the GUI test environment is not set up");
  return *instance_;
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
  } else if (auto* window = dynamic_cast<DialogWindow*>(object); window != nullptr && script_) {
    auto* target = dynamic_cast<CDialog*>(window->Handle().wnd);
    if (target == nullptr || (script_->dialog != nullptr && script_->dialog != target))
      return false;
    std::function<void(CDialog&)> script = std::move(script_->run);
    script_.reset();
    QTimer::singleShot(0, window, [target, script] {
      script(*target);
      if (IsOpen(*target)) {
        ADD_FAILURE() << "The script left the modal dialog open";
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

  if (boxes_.empty()) {
    ADD_FAILURE() << "A message box nobody expected: \"" << record.text << "\" (" << record.caption
                  << ")";
    Answer(box, IDOK);
    return;
  }
  std::shared_ptr<MessageBoxAnswer::State> state = boxes_.front();
  boxes_.pop_front();
  state->record = record;
  auto answer = [state, guard = QPointer<QMessageBox>(&box)] {
    state->answered = true;
    if (guard) Answer(*guard, state->press);
  };
  if (!state->when || state->when()) {
    answer();
    return;
  }
  auto* poll = new QTimer(&box);
  QObject::connect(poll, &QTimer::timeout, poll, [state, poll, answer] {
    if (!state->when()) return;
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

  if (files_.empty()) {
    ADD_FAILURE() << "A file dialog nobody expected";
    dialog.reject();
    return;
  }
  std::shared_ptr<FileDialogAnswer::State> state = files_.front();
  files_.pop_front();
  state->record = record;
  state->answered = true;
  if (state->path) {
    dialog.selectFile(QFile::decodeName(QByteArray::fromStdString(*state->path)));
    static_cast<QDialog&>(dialog).accept();  // QFileDialog's own checks run
  } else {
    dialog.reject();
  }
}

void Watcher::Arm(std::shared_ptr<MessageBoxAnswer::State> state) {
  boxes_.push_back(std::move(state));
}
void Watcher::Arm(std::shared_ptr<FileDialogAnswer::State> state) {
  files_.push_back(std::move(state));
}

void Watcher::Disarm(const MessageBoxAnswer::State* state) {
  std::erase_if(boxes_, [state](const auto& armed) { return armed.get() == state; });
}
void Watcher::Disarm(const FileDialogAnswer::State* state) {
  std::erase_if(files_, [state](const auto& armed) { return armed.get() == state; });
}

void Watcher::SetScript(CDialog* dialog, std::function<void(CDialog&)> run) {
  script_ = Script{dialog, std::move(run)};
}
void Watcher::ClearScript() { script_.reset(); }

// ---------------------------------------------------------------------------
// Dialogs.

bool ShowDialog(CDialog& dialog) {
  if (!DialogAccess::Create(dialog)) return false;
  DialogWindow& window = *DialogAccess::Window(dialog);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window, kExposeTimeoutMs))
    ADD_FAILURE() << "The dialog was never exposed";
  window.activateWindow();
  QApplication::processEvents();
  return true;
}

void DestroyDialog(CDialog& dialog) { DialogAccess::Destroy(dialog); }

ScopedDialog::ScopedDialog(CDialog& dialog) : m_dialog(dialog) {
  if (!ShowDialog(dialog)) throw std::runtime_error("the dialog's template is not registered");
}

ScopedDialog::~ScopedDialog() { DestroyDialog(m_dialog); }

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

bool IsOpen(CWnd& window) {
  HWND hwnd = window.GetSafeHwnd();
  QWidget* widget = hwnd != nullptr ? hwnd->widget.data() : nullptr;
  if (widget == nullptr || !widget->isVisible()) return false;
  auto* dialog = dynamic_cast<DialogWindow*>(widget);
  return dialog == nullptr || !dialog->end_requested;
}

// ---------------------------------------------------------------------------
// Input.

void MouseDown(CWnd& window, int x, int y) {
  QTest::mousePress(&QWindowOf(window), Qt::LeftButton, Qt::NoModifier, InTopLevel(window, x, y));
}

void MouseMove(CWnd& window, int x, int y) {
  QTest::mouseMove(&QWindowOf(window), InTopLevel(window, x, y));
}

void MouseUp(CWnd& window, int x, int y) {
  QTest::mouseRelease(&QWindowOf(window), Qt::LeftButton, Qt::NoModifier, InTopLevel(window, x, y));
}

void ClickControl(CWnd& dialog, int id) {
  HWND control = DialogOf(dialog).Control(id);
  QWidget* found = control != nullptr ? control->widget.data() : nullptr;
  if (found == nullptr) throw std::out_of_range("no control " + std::to_string(id));
  QWidget& widget = *found;
  const QPoint centre = widget.mapTo(widget.window(), widget.rect().center());
  QTest::mouseClick(&QWindowOf(dialog), Qt::LeftButton, Qt::NoModifier, centre);
}

void PressKey(CWnd& window, Key key) {
  QWidget& widget = WidgetOf(window);
  QWidget* target = widget.focusWidget() != nullptr ? widget.focusWidget() : &widget;
  Qt::Key code = Qt::Key_Escape;
  switch (key) {
    case Key::Escape:
      break;
    case Key::Return:
      code = Qt::Key_Return;
      break;
    case Key::Tab:
      code = Qt::Key_Tab;
      break;
    case Key::Space:
      code = Qt::Key_Space;
      break;
    case Key::Up:
      code = Qt::Key_Up;
      break;
    case Key::Down:
      code = Qt::Key_Down;
      break;
    case Key::F1:
      code = Qt::Key_F1;
      break;
  }
  QTest::keyClick(target, code);
}

void CloseWindow(CWnd& window) {
  QCloseEvent close;
  QApplication::sendEvent(&QWindowOf(window), &close);
}

// ---------------------------------------------------------------------------
// Messages and time.

void DeliverTimer(CWnd& window, UINT_PTR id) {
  if (window.GetSafeHwnd() == nullptr) throw std::logic_error("the window does not exist");
  window.GetSafeHwnd()->Send(WM_TIMER, id, 0);
}

void FailNextTimers(int count) { TheSeams().timers_to_fail = count; }

void ProcessEvents(std::chrono::milliseconds duration) {
  QTest::qWait(static_cast<int>(duration.count()));
}

bool ProcessEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
  return QTest::qWaitFor(done, static_cast<int>(deadline.count()));
}

InvalidationRecorder::InvalidationRecorder()
    : m_records(std::make_shared<std::vector<Invalidation>>()) {
  TheSeams().on_invalidate = [records = m_records](HWND window, const RECT* rect, BOOL erase) {
    records->push_back(
        Invalidation{window, rect == nullptr, rect != nullptr ? *rect : RECT{}, erase});
  };
}

InvalidationRecorder::~InvalidationRecorder() { TheSeams().on_invalidate = nullptr; }

std::vector<Invalidation> InvalidationRecorder::Take() { return std::exchange(*m_records, {}); }

TimerRecorder::TimerRecorder() : m_records(std::make_shared<std::vector<TimerCall>>()) {
  TheSeams().on_timer_call = [records = m_records](HWND window, bool set, UINT_PTR id,
                                                   UINT elapse_ms, UINT_PTR result) {
    records->push_back(TimerCall{window, set, id, elapse_ms, result});
  };
}

TimerRecorder::~TimerRecorder() { TheSeams().on_timer_call = nullptr; }

std::vector<TimerCall> TimerRecorder::Take() { return std::exchange(*m_records, {}); }

// ---------------------------------------------------------------------------
// Looking at windows.

namespace {

ControlInfo InfoOf(const HWND__& control, const QWidget& dialog) {
  ControlInfo info;
  info.id = control.id;
  const QWidget& widget = *control.widget;
  if (const auto* group = qobject_cast<const QGroupBox*>(&widget)) {
    info.kind = ControlKind::GroupBox;
    info.text = Utf8(group->title());
  } else if (const auto* radio = qobject_cast<const QRadioButton*>(&widget)) {
    info.kind = ControlKind::AutoRadioButton;
    info.text = Utf8(radio->text());
    info.checked = radio->isChecked();
  } else if (const auto* button = qobject_cast<const QPushButton*>(&widget)) {
    info.kind = ControlKind::PushButton;
    info.text = Utf8(button->text());
    info.is_default = button->isDefault() || button->autoDefault();
  } else if (const auto* check = qobject_cast<const QCheckBox*>(&widget)) {
    info.kind = ControlKind::AutoCheckBox;
    info.text = Utf8(check->text());
    info.checked = check->isChecked();
  } else if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
    info.kind = ControlKind::Static;
    info.text = Utf8(label->text());
  } else if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) {
    info.kind = ControlKind::ComboBox;
    info.text = Utf8(combo->currentText());
  }
  info.enabled = widget.isEnabled();
  info.visible = widget.isVisibleTo(&dialog);
  info.tab_focus = (widget.focusPolicy() & Qt::TabFocus) != 0;
  info.has_focus = dialog.focusWidget() == &widget;
  const QRect rect = widget.geometry();
  info.rect = RECT{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
  return info;
}

}  // namespace

std::vector<ControlInfo> Controls(CWnd& dialog) {
  DialogWindow& window = DialogOf(dialog);
  std::vector<ControlInfo> controls;
  for (const auto& control : window.Controls()) controls.push_back(InfoOf(*control, window));
  return controls;
}

ControlInfo Control(CWnd& dialog, int id) {
  DialogWindow& window = DialogOf(dialog);
  HWND control = window.Control(id);
  if (control == nullptr) throw std::out_of_range("no control " + std::to_string(id));
  return InfoOf(*control, window);
}

std::vector<int> TabOrder(CWnd& dialog) {
  DialogWindow& window = DialogOf(dialog);
  std::vector<int> order;
  for (QWidget* widget = window.nextInFocusChain(); widget != &window;
       widget = widget->nextInFocusChain()) {
    const HWND__* control = HWND__::Of(widget);
    if (control != nullptr && (widget->focusPolicy() & Qt::TabFocus) != 0)
      order.push_back(control->id);
  }
  return order;
}

WindowInfo Window(CWnd& window) {
  QWidget& widget = WidgetOf(window);
  WindowInfo info;
  info.title = Utf8(widget.windowTitle());
  info.accessible_name = Utf8(widget.accessibleName());
  info.client_width = widget.width();
  info.client_height = widget.height();
  info.visible = widget.isVisible();
  info.modal = widget.isModal();
  info.resizable = widget.minimumSize() != widget.maximumSize();
  const Qt::WindowFlags flags = widget.windowFlags();
  info.own_window = widget.windowType() == Qt::Window;
  info.title_bar = flags.testFlag(Qt::WindowTitleHint);
  info.close_button = flags.testFlag(Qt::WindowCloseButtonHint);
  info.minimize_button = flags.testFlag(Qt::WindowMinimizeButtonHint);
  info.maximize_button = flags.testFlag(Qt::WindowMaximizeButtonHint);
  info.has_icon = widget.testAttribute(Qt::WA_SetWindowIcon);
  info.left = widget.frameGeometry().left();
  info.top = widget.frameGeometry().top();
  return info;
}

BaseUnits DialogBaseUnits(CWnd& dialog) {
  const platform::BaseUnits units = DialogOf(dialog).Units();
  return BaseUnits{units.x, units.y};
}

void ResizeClient(CWnd& window, int width, int height) {
  QWidget& widget = WidgetOf(window);
  widget.resize(width, height);
  if (!QTest::qWaitFor([&widget, width, height] { return widget.size() == QSize(width, height); },
                       kExposeTimeoutMs)) {
    ADD_FAILURE() << "The window did not take the size " << width << " x " << height;
  }
  QApplication::processEvents();
}

void SetIconic(CWnd& window, bool iconic) {
  QWidget& widget = WidgetOf(window);
  if (iconic) {
    widget.showMinimized();
  } else {
    widget.showNormal();
  }
  if (!QTest::qWaitFor([&widget, iconic] { return widget.isMinimized() == iconic; },
                       kExposeTimeoutMs)) {
    ADD_FAILURE() << "The window did not " << (iconic ? "minimise" : "restore");
  }
  QApplication::processEvents();
}

Image GrabClient(CWnd& window) {
  QWidget& widget = WidgetOf(window);
  QImage image = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  Image result;
  result.width = image.width();
  result.height = image.height();
  result.pixels.reserve(static_cast<std::size_t>(result.width) *
                        static_cast<std::size_t>(result.height));
  for (int y = 0; y < result.height; ++y) {
    for (int x = 0; x < result.width; ++x) result.pixels.push_back(image.pixel(x, y));
  }
  return result;
}

// ---------------------------------------------------------------------------
// Answers to modal boxes.

namespace {

// The shared ends of an armed answer: a box that never took it fails the
// test once, whether it was waited for or not.
template <class State>
void ReportIfUnanswered(State& state, const char* what) {
  if (state.answered) return;
  if (!state.reported) ADD_FAILURE() << "An expected " << what << " never came";
  if (Watcher* watcher = Watcher::Find()) watcher->Disarm(&state);
}

template <class State>
bool WaitForAnswer(State& state, std::chrono::milliseconds deadline, const char* what) {
  if (ProcessEventsUntil([&state] { return state.answered; }, deadline)) return true;
  if (!state.reported) ADD_FAILURE() << "No " << what << " came within " << deadline.count() << " ms";
  state.reported = true;
  return false;
}

}  // namespace

MessageBoxAnswer::MessageBoxAnswer(int press, std::function<bool()> when)
    : m_state(std::make_shared<State>()) {
  m_state->press = press;
  m_state->when = std::move(when);
  Watcher::Get().Arm(m_state);
}

MessageBoxAnswer::~MessageBoxAnswer() { ReportIfUnanswered(*m_state, "message box"); }

bool MessageBoxAnswer::Answered() const { return m_state->answered; }

bool MessageBoxAnswer::Wait(std::chrono::milliseconds deadline) {
  return WaitForAnswer(*m_state, deadline, "message box");
}

const MessageBoxRecord& MessageBoxAnswer::Record() const { return m_state->record; }

FileDialogAnswer::FileDialogAnswer(std::optional<std::string> path)
    : m_state(std::make_shared<State>()) {
  m_state->path = std::move(path);
  Watcher::Get().Arm(m_state);
}

FileDialogAnswer::~FileDialogAnswer() { ReportIfUnanswered(*m_state, "file dialog"); }

bool FileDialogAnswer::Answered() const { return m_state->answered; }

bool FileDialogAnswer::Wait(std::chrono::milliseconds deadline) {
  return WaitForAnswer(*m_state, deadline, "file dialog");
}

const FileDialogRecord& FileDialogAnswer::Record() const { return m_state->record; }

// ---------------------------------------------------------------------------
// Benchmarks.

struct ScopedApplication::State {
  State(int& argc, char** argv) : app(argc, argv) {}
  QApplication app;
};

ScopedApplication::ScopedApplication(int& argc, char** argv)
    : m_state(std::make_unique<State>(argc, argv)) {
  // Dialogs come and go between benchmarks; the application outlives them.
  QApplication::setQuitOnLastWindowClosed(false);
}

ScopedApplication::~ScopedApplication() = default;

void PaintNow(CWnd& window) { WidgetOf(window).repaint(); }

namespace {

// Sees the first paint event of the dialog that `match` picks and, once the
// loop is back from that paint and its flush, reports it and ends the dialog.
// A deadline ends the dialog unreported.
class FirstPaintWatch final : public QObject {
 public:
  FirstPaintWatch(std::function<QDialog*(QObject*)> match, std::function<void()> on_painted,
                  std::function<void()> end, std::chrono::milliseconds deadline)
      : match_(std::move(match)), on_painted_(std::move(on_painted)), end_(std::move(end)) {
    QApplication::instance()->installEventFilter(this);
    QTimer::singleShot(deadline, this, [this] {
      if (!painted_) end_();
    });
  }
  ~FirstPaintWatch() override { QApplication::instance()->removeEventFilter(this); }
  FirstPaintWatch(const FirstPaintWatch&) = delete;
  FirstPaintWatch& operator=(const FirstPaintWatch&) = delete;

  bool Painted() const { return painted_; }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::Paint || seen_) return false;
    QDialog* dialog = match_(object);
    if (dialog == nullptr) return false;
    seen_ = true;
    // Queued: the paint this event starts, and the flush after it, finish first.
    QTimer::singleShot(0, dialog, [this] {
      painted_ = true;
      on_painted_();
      end_();
    });
    return false;
  }

 private:
  std::function<QDialog*(QObject*)> match_;
  std::function<void()> on_painted_;
  std::function<void()> end_;
  bool seen_ = false;
  bool painted_ = false;
};

}  // namespace

bool DoModalUntilFirstPaint(CDialog& dialog, const std::function<void()>& on_painted,
                            std::chrono::milliseconds deadline) {
  FirstPaintWatch watch(
      [&dialog](QObject* object) -> QDialog* {
        auto* window = dynamic_cast<DialogWindow*>(object);
        return window != nullptr && window->Handle().wnd == &dialog ? window : nullptr;
      },
      on_painted,
      [&dialog] {
        if (DialogAccess::Window(dialog) != nullptr) dialog.EndDialog(IDCANCEL);
      },
      deadline);
  const INT_PTR result = dialog.DoModal();
  return result != -1 && watch.Painted();
}

bool ShowBareDialogUntilFirstPaint(int width, int height, int buttons,
                                   const std::function<void()>& on_painted,
                                   std::chrono::milliseconds deadline) {
  QDialog dialog;
  dialog.resize(width, height);
  constexpr int kButtonWidth = 75;
  constexpr int kButtonHeight = 23;
  for (int i = 0; i < buttons; ++i) {
    auto* button = new QPushButton(QStringLiteral("Button %1").arg(i + 1), &dialog);
    button->setGeometry(11, 11 + i * (kButtonHeight + 4), kButtonWidth, kButtonHeight);
  }
  FirstPaintWatch watch([&dialog](QObject* object) { return object == &dialog ? &dialog : nullptr; },
                        on_painted, [&dialog] { dialog.reject(); }, deadline);
  dialog.exec();
  return watch.Painted();
}

}  // namespace platform::testing

// The platform layer's own calls, on Qt.
#include "platform/extensions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QMessageBox>
#include <QObject>
#include <QScreen>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <fcntl.h>   // O_CLOEXEC, O_NONBLOCK
#include <signal.h>  // sigaction, pthread_sigmask
#include <unistd.h>  // pipe2, read, write

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "platform/private/window.h"

namespace platform {
namespace {

QWidget* WidgetOf(CWnd& window) {
  HWND hwnd = window.GetSafeHwnd();
  return hwnd != nullptr ? hwnd->widget.data() : nullptr;
}

QString FromUtf8(const char* text) { return text != nullptr ? QString::fromUtf8(text) : QString(); }

}  // namespace

std::vector<std::string>& ProcessArguments() {
  static std::vector<std::string> arguments;
  return arguments;
}

std::string ExceptionText(std::exception_ptr error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "An unexpected error occurred.";
}

void EndWithError(const std::string& text) {
  HandlersStopped() = true;
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  // Without a window system there is a QCoreApplication only: no box can be made.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(),
                    QString::fromStdString(text), QMessageBox::Ok);
    box.exec();
  }
  // The windows and objects of the program are in no state to be torn down.
  std::fflush(nullptr);
  std::_Exit(EXIT_FAILURE);
}

void SetDropPatterns(CWnd& window, const char* patterns) {
  if (QWidget* widget = WidgetOf(window))
    widget->setProperty(kDropPatternsProperty, FromUtf8(patterns));
}

void SetAccessibleDescription(CWnd& window, const char* text) {
  // Qt tells assistive technology of the change itself.
  if (QWidget* widget = WidgetOf(window)) widget->setAccessibleDescription(FromUtf8(text));
}

void EnableControl(CWnd& dialog, int id, bool enable) {
  HWND hwnd = dialog.GetSafeHwnd();
  auto* window = hwnd != nullptr ? dynamic_cast<DialogWindow*>(hwnd->widget.data()) : nullptr;
  HWND control = window != nullptr ? window->Control(id) : nullptr;
  if (control != nullptr && control->widget != nullptr) control->widget->setEnabled(enable);
}

void PlaceBeside(CWnd& window, CWnd& owner) {
  QWidget* widget = WidgetOf(window);
  const QWidget* beside = WidgetOf(owner);
  if (widget == nullptr || beside == nullptr || !widget->isWindow()) return;
  const QRect frame = beside->frameGeometry();
  QRect placed(frame.bottomLeft() + QPoint(0, 1), widget->frameGeometry().size());
  if (const QScreen* screen = beside->screen()) {
    const QRect room = screen->availableGeometry();
    if (!room.contains(placed)) placed.moveTopLeft(frame.topRight() + QPoint(1, 0));
    if (!room.contains(placed)) placed.moveTopLeft(frame.topLeft());
    placed.moveRight(std::min(placed.right(), room.right()));
    placed.moveBottom(std::min(placed.bottom(), room.bottom()));
  }
  widget->move(placed.topLeft());
}

void SetButtonKey(CWnd& button, const char* key) {
  // The button's own shortcut: it clicks only while the button is enabled,
  // and it is what the button's accessible interface tells.
  if (auto* widget = qobject_cast<QAbstractButton*>(WidgetOf(button))) {
    const QKeySequence sequence(FromUtf8(key));
    widget->setProperty(kButtonKeyProperty, sequence);
    widget->setShortcut(sequence);
  }
}

struct DescriptorWatch::Notifier final : QSocketNotifier {
  Notifier(int fd, Type type, std::function<void()> call)
      : QSocketNotifier(fd, type), ready(std::move(call)) {}
  std::function<void()> ready;
};

DescriptorWatch::DescriptorWatch(int fd, bool for_writing, std::function<void()> ready)
    : m_fd(fd),
      m_forWriting(for_writing),
      m_notifier(new Notifier(fd, for_writing ? QSocketNotifier::Write : QSocketNotifier::Read,
                              std::move(ready))) {
  Notifier* notifier = m_notifier;
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
    if (HandlersStopped() || !notifier->isEnabled()) return;
    // A copy, alive through the call, which may destroy the watch.
    const std::function<void()> call = notifier->ready;
    try {
      call();
    } catch (...) {
      EndOnHandlerException(std::current_exception(), 0);
    }
  });
}

DescriptorWatch::~DescriptorWatch() {
  // The notifier may be the sender of the signal being handled: disabled
  // now, deleted once the event loop is back.
  m_notifier->setEnabled(false);
  m_notifier->deleteLater();
}

struct Timer::Clockwork final : QTimer {};

Timer::Timer(std::function<void()> due) : m_due(std::move(due)), m_clockwork(new Clockwork) {
  m_clockwork->setSingleShot(true);
  m_clockwork->setTimerType(Qt::PreciseTimer);
  QObject::connect(m_clockwork, &QTimer::timeout, m_clockwork, [this] { Fire(); });
}

Timer::~Timer() {
  // The clockwork may be the sender of the signal being handled: cut off
  // from this timer now, deleted once the event loop is back.
  m_clockwork->stop();
  QObject::disconnect(m_clockwork, nullptr, nullptr, nullptr);
  m_clockwork->deleteLater();
}

void Timer::StartAt(Clock::time_point when) {
  m_when = when;
  Arm();
}

void Timer::Stop() {
  m_when.reset();
  m_clockwork->stop();
}

void Timer::Arm() {
  // Whole milliseconds, rounded up: the call never comes early.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*m_when - Clock::now());
  m_clockwork->start(static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(
      left.count(), 0, std::numeric_limits<int>::max())));
}

void Timer::Fire() {
  if (HandlersStopped() || !m_when) return;
  if (Clock::now() < *m_when) {
    Arm();  // a wake-up before the time, or a time beyond one period
    return;
  }
  m_when.reset();
  // A copy, alive through the call, which may destroy the timer.
  const std::function<void()> call = m_due;
  try {
    call();
  } catch (...) {
    EndOnHandlerException(std::current_exception(), 0);
  }
}

}  // namespace platform

namespace {

// The write end of the one signal watch's pipe, for the handler; -1 when none.
volatile sig_atomic_t g_signalPipe = -1;

extern "C" void WriteSignal(int signal) {
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(signal);
  // A full pipe drops the signal: as many are waiting as it can hold.
  [[maybe_unused]] const ssize_t written = ::write(g_signalPipe, &byte, 1);
  errno = saved;
}

}  // namespace

namespace platform {

// The notifier holds the state, so that it lives through a call that ends
// the watch.
struct SignalWatch::State final : QSocketNotifier {
  State(int read, int write, std::function<void(int)> call)
      : QSocketNotifier(read, QSocketNotifier::Read),
        read_end(read),
        write_end(write),
        caught(std::move(call)) {}

  // The signals waiting in the pipe, oldest first.
  std::vector<int> Take() const {
    std::vector<int> taken;
    unsigned char byte = 0;
    while (::read(read_end, &byte, 1) == 1) taken.push_back(byte);
    return taken;
  }

  int read_end;
  int write_end;
  std::function<void(int)> caught;
  std::vector<std::pair<int, struct sigaction>> before;  // the signals caught
};

SignalWatch::SignalWatch(const std::vector<int>& numbers, std::function<void(int)> caught) {
  if (g_signalPipe >= 0) throw std::logic_error("one signal watch at a time");
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::system_error(errno, std::generic_category(), "a signal watch's pipe");
  State* state = m_state = new State(ends[0], ends[1], std::move(caught));
  g_signalPipe = ends[1];
  for (const int signal : numbers) {
    struct sigaction before {};
    ::sigaction(signal, nullptr, &before);
    if ((before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = WriteSignal;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(signal, &action, nullptr) == 0) state->before.emplace_back(signal, before);
  }
  QObject::connect(state, &QSocketNotifier::activated, state, [state] {
    for (const int signal : state->Take()) {
      if (!state->isEnabled()) return;  // the watch ended meanwhile
      if (HandlersStopped()) EndBySignal(signal);
      // A copy, alive through the call, which may end the watch.
      const std::function<void(int)> call = state->caught;
      try {
        call(signal);
      } catch (...) {
        EndOnHandlerException(std::current_exception(), 0);
      }
    }
  });
}

SignalWatch::~SignalWatch() {
  for (const auto& [signal, before] : m_state->before) ::sigaction(signal, &before, nullptr);
  g_signalPipe = -1;
  const std::vector<int> waiting = m_state->Take();
  ::close(m_state->read_end);
  ::close(m_state->write_end);
  // The notifier may be the sender of the signal being handled: disabled
  // now, deleted once the event loop is back.
  m_state->setEnabled(false);
  m_state->deleteLater();
  if (!waiting.empty()) ::raise(waiting.front());
}

void EndBySignal(int signal) {
  std::fflush(nullptr);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  ::sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  sigset_t only;
  ::sigemptyset(&only);
  ::sigaddset(&only, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  std::_Exit(128 + signal);
}

}  // namespace platform

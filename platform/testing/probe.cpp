// The probes of the benchmarks: the application and the first-paint watch.
#include "platform/testing/probe.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include "platform/private/window.h"
#include "platform/testing/private/access.h"

namespace platform::seams {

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
      : m_match(std::move(match)), m_onPainted(std::move(on_painted)), m_end(std::move(end)) {
    QApplication::instance()->installEventFilter(this);
    QTimer::singleShot(deadline, this, [this] {
      if (!m_painted) m_end();
    });
  }
  ~FirstPaintWatch() override { QApplication::instance()->removeEventFilter(this); }
  FirstPaintWatch(const FirstPaintWatch&) = delete;
  FirstPaintWatch& operator=(const FirstPaintWatch&) = delete;

  bool Painted() const { return m_painted; }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::Paint || m_seen) return false;
    QDialog* dialog = m_match(object);
    if (dialog == nullptr) return false;
    m_seen = true;
    // Queued: the paint this event starts, and the flush after it, finish first.
    QTimer::singleShot(0, dialog, [this] {
      m_painted = true;
      m_onPainted();
      m_end();
    });
    return false;
  }

 private:
  std::function<QDialog*(QObject*)> m_match;
  std::function<void()> m_onPainted;
  std::function<void()> m_end;
  bool m_seen = false;
  bool m_painted = false;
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
  FirstPaintWatch watch(
      [&dialog](QObject* object) { return object == &dialog ? &dialog : nullptr; }, on_painted,
      [&dialog] { dialog.reject(); }, deadline);
  dialog.exec();
  return watch.Painted();
}

}  // namespace platform::seams

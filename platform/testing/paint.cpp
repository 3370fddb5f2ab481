// The paint-path seams on Qt: posted update requests sent at once, the
// backing store or the X server's picture of a window, and a bare blitting
// widget.
#include "platform/testing/paint.h"

#include <QApplication>
#include <QBackingStore>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <stdexcept>

#include "platform/private/seam_hooks.h"
#include "platform/private/window.h"
#include "platform/testing/private/access.h"

namespace platform::seams {
namespace {

bool OnX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// A one-pixel read of the window from the screen: the window system answers
// it only after it has done what was asked of it before.
void RoundTrip(QWidget& widget) {
  if (QScreen* screen = widget.screen()) screen->grabWindow(widget.winId(), 0, 0, 1, 1);
}

}  // namespace

void PaintPending(CWnd& window) {
  QWidget& widget = WidgetOf(window);
  // Invalidated areas wait for an update request posted to the top level;
  // a paint may ask for another.
  for (int round = 0; round < 3; ++round) {
    QCoreApplication::sendPostedEvents(widget.window(), QEvent::UpdateRequest);
    QCoreApplication::sendPostedEvents(widget.window(), QEvent::UpdateLater);
  }
}

Image GrabShown(CWnd& window) {
  PaintPending(window);
  QWidget& widget = WidgetOf(window);
  // The window's backing store: what its paints left there and what is
  // flushed to the screen from it.
  QBackingStore* store = widget.window()->backingStore();
  QPaintDevice* device = store != nullptr ? store->paintDevice() : nullptr;
  if (device == nullptr || device->devType() != QInternal::Image)
    throw std::logic_error("the window has no backing store image");
  const auto& pixels = *static_cast<const QImage*>(device);
  const qreal density = widget.devicePixelRatioF();
  const QPoint origin = widget.mapTo(widget.window(), QPoint(0, 0));
  const QRect area(QPointF(origin * density).toPoint(), QSizeF(widget.size() * density).toSize());
  return ImageOf(pixels.copy(area));
}

InvalidationDistortion::InvalidationDistortion(std::function<RECT(const RECT&)> change) {
  platform::TheSeamHooks().distort_invalidation = std::move(change);
}

InvalidationDistortion::~InvalidationDistortion() {
  platform::TheSeamHooks().distort_invalidation = nullptr;
}

std::string WindowSystem() { return QGuiApplication::platformName().toStdString(); }

void WaitForScreen(CWnd& window) {
  if (OnX()) RoundTrip(WidgetOf(window));
}

namespace {

class BlitWidget final : public QWidget {
 public:
  BlitWidget(int width, int height) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    resize(width, height);
  }

  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    // Made at the first paint, at the window's density and in the form that
    // is quickest to draw (opaque); each paint draws it.
    const qreal density = devicePixelRatioF();
    if (m_image.size() != size() * density) {
      m_image = QImage(size() * density, QImage::Format_RGB32);
      m_image.setDevicePixelRatio(density);
      m_image.fill(QColor(40, 40, 40));
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), m_image);
    ++paints;
  }

 private:
  QImage m_image;
};

}  // namespace

struct BareBlitWindow::State {
  BlitWidget widget;
  State(int width, int height) : widget(width, height) {}
};

BareBlitWindow::BareBlitWindow(int width, int height)
    : m_state(std::make_unique<State>(width, height)) {
  QWidget& widget = m_state->widget;
  widget.show();
  // A window system of its own (X) shows the window a little later.
  const QDeadlineTimer deadline(5000);
  while (!deadline.hasExpired() &&
         (widget.windowHandle() == nullptr || !widget.windowHandle()->isExposed())) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  QCoreApplication::processEvents();
}

BareBlitWindow::~BareBlitWindow() = default;

bool BareBlitWindow::PaintNow() {
  QWidget& widget = m_state->widget;
  const int before = m_state->widget.paints;
  widget.repaint();
  if (OnX()) RoundTrip(widget);
  return m_state->widget.paints > before;
}

}  // namespace platform::seams

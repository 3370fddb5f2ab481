// Message routing, windows, device contexts and buttons on Qt widgets.
#include "platform/wnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPainter>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

#include "platform/private/icon.h"
#include "platform/private/seam_hooks.h"
#include "platform/private/window.h"
#include "platform/winapp.h"

namespace {

constexpr const char* kHandleProperty = "kestrune_hwnd";
constexpr UINT kTimerMinimumMs =
    10;  // shorter periods are raised to this, as the window system does

// Read once: a QPointer read twice may, as far as the compiler knows, change.
QWidget* WidgetOf(HWND hwnd) { return hwnd != nullptr ? hwnd->widget.data() : nullptr; }

QString FromUtf8(const char* text) { return text != nullptr ? QString::fromUtf8(text) : QString(); }

}  // namespace

// ---------------------------------------------------------------------------
// Message maps.

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, nullptr}};
  static const AFX_MSGMAP map = {nullptr, entries};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

bool CCmdTarget::RouteMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const UINT code = platform::msgmap::HighWord(wParam);
  const UINT id = platform::msgmap::LowWord(wParam);
  for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
       map = map->pfnGetBaseMap != nullptr ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->nMessage != 0; ++entry) {
      if (entry->nMessage != message) continue;
      if (message == WM_COMMAND && (entry->nCode != code || entry->nID != id)) continue;
      *result = entry->pfn(*this, wParam, lParam);
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// Window handles.

HWND__* HWND__::Of(const QWidget* widget) {
  if (widget == nullptr) return nullptr;
  return static_cast<HWND__*>(widget->property(kHandleProperty).value<void*>());
}

void HWND__::Attach(QWidget* w) {
  widget = w;
  w->setProperty(kHandleProperty, QVariant::fromValue(static_cast<void*>(this)));
}

LRESULT HWND__::Send(UINT message, WPARAM wParam, LPARAM lParam) {
  return wnd != nullptr ? wnd->WindowProc(message, wParam, lParam) : 0;
}

void HWND__::Deliver(UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  if (platform::HandlersStopped()) return;
  // Qt's event handlers must not be left by an exception.
  try {
    Send(message, wParam, lParam);
  } catch (...) {
    platform::EndOnHandlerException(std::current_exception(), message);
  }
}

platform::SeamHooks& platform::TheSeamHooks() {
  static SeamHooks hooks;
  return hooks;
}

// ---------------------------------------------------------------------------
// Device contexts.

CDC::CDC() = default;
CDC::~CDC() = default;

HDC CDC::GetSafeHdc() const { return m_hDC; }

CPaintDC::CPaintDC(CWnd* wnd) {
  HWND hwnd = wnd != nullptr ? wnd->GetSafeHwnd() : nullptr;
  if (hwnd == nullptr) return;
  if (hwnd->paint != nullptr) {
    m_hDC = hwnd->paint;
  } else {
    m_owned = std::make_unique<HDC__>(HDC__{hwnd->widget.data(), nullptr});
    m_hDC = m_owned.get();
  }
}

CPaintDC::~CPaintDC() = default;

CClientDC::CClientDC(CWnd* wnd) {
  HWND hwnd = wnd != nullptr ? wnd->GetSafeHwnd() : nullptr;
  if (hwnd == nullptr) return;
  m_owned = std::make_unique<HDC__>(HDC__{hwnd->widget.data(), nullptr});
  m_hDC = m_owned.get();
}

CClientDC::~CClientDC() = default;

// ---------------------------------------------------------------------------
// Windows.

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() = default;

CWnd::~CWnd() {
  if (m_hWnd != nullptr && m_hWnd->wnd == this) m_hWnd->wnd = nullptr;
}

HWND CWnd::GetSafeHwnd() const { return m_hWnd; }

void CWnd::GetClientRect(RECT* rect) const {
  if (rect == nullptr) return;
  *rect = RECT{};
  const QWidget* widget = WidgetOf(m_hWnd);
  if (widget == nullptr) return;
  rect->right = widget->width();
  rect->bottom = widget->height();
}

void CWnd::InvalidateRect(const RECT* rect, BOOL erase) {
  QWidget* widget = WidgetOf(m_hWnd);
  if (widget == nullptr) return;
  if (const auto& hook = platform::TheSeamHooks().on_invalidate) hook(m_hWnd, rect, erase);
  if (rect == nullptr) {
    widget->update();
    return;
  }
  RECT area = *rect;
  if (const auto& change = platform::TheSeamHooks().distort_invalidation) area = change(area);
  widget->update(QRect(QPoint(area.left, area.top), QPoint(area.right - 1, area.bottom - 1)));
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse_ms, void* callback) {
  const UINT_PTR result = StartTimer(id, elapse_ms, callback);
  if (const auto& hook = platform::TheSeamHooks().on_timer_call)
    hook(m_hWnd, true, id, elapse_ms, result);
  return result;
}

UINT_PTR CWnd::StartTimer(UINT_PTR id, UINT elapse_ms, void* callback) {
  QWidget* widget = WidgetOf(m_hWnd);
  if (widget == nullptr || callback != nullptr || id == 0) return 0;
  platform::SeamHooks& seams = platform::TheSeamHooks();
  if (seams.timers_to_fail > 0) {
    --seams.timers_to_fail;
    return 0;
  }
  std::unique_ptr<QTimer>& timer = m_hWnd->timers[id];
  if (!timer) {
    timer = std::make_unique<QTimer>();
    HWND hwnd = m_hWnd;
    QObject::connect(timer.get(), &QTimer::timeout, widget,
                     [hwnd, id] { hwnd->Deliver(WM_TIMER, id, 0); });
  }
  timer->start(static_cast<int>(std::max(elapse_ms, kTimerMinimumMs)));
  return id;
}

BOOL CWnd::KillTimer(UINT_PTR id) {
  if (const auto& hook = platform::TheSeamHooks().on_timer_call) hook(m_hWnd, false, id, 0, 0);
  if (m_hWnd == nullptr) return FALSE;
  const auto found = m_hWnd->timers.find(id);
  if (found == m_hWnd->timers.end() || !found->second->isActive()) return FALSE;
  // Stopped, not deleted: this may run inside the timer's own timeout signal.
  found->second->stop();
  return TRUE;
}

int CWnd::MessageBox(const char* text, const char* caption, UINT type) {
  if ((type & 0x0Fu) != MB_OK) return 0;  // a button set this layer does not offer
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (type & 0xF0u) {
    case MB_ICONERROR:
      icon = QMessageBox::Critical;
      break;
    case MB_ICONWARNING:
      icon = QMessageBox::Warning;
      break;
    default:
      break;
  }
  QWidget* owner = WidgetOf(m_hWnd);
  const QString title = caption != nullptr ? FromUtf8(caption) : QApplication::applicationName();
  QMessageBox box(icon, title, FromUtf8(text), QMessageBox::Ok, owner);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
  return IDOK;
}

BOOL CWnd::IsIconic() const {
  const QWidget* widget = WidgetOf(m_hWnd);
  return widget != nullptr && widget->isMinimized() ? TRUE : FALSE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_hWnd == nullptr) return 0;
  return m_hWnd->Send(message, wParam, lParam);
}

BOOL CWnd::EnableWindow(BOOL enable) {
  QWidget* widget = WidgetOf(m_hWnd);
  if (widget == nullptr) return FALSE;
  const BOOL was_disabled = widget->isEnabled() ? FALSE : TRUE;
  widget->setEnabled(enable != FALSE);
  return was_disabled;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  struct Restore {
    Message& slot;
    Message saved;
    ~Restore() { slot = saved; }
  } restore{m_current, m_current};
  m_current = Message{message, wParam, lParam};

  LRESULT result = 0;
  if (RouteMessage(message, wParam, lParam, &result)) return result;
  // Commands no window handles go on to the application.
  if (message == WM_COMMAND) {
    if (CWinApp* app = AfxGetApp();
        app != nullptr && app->RouteMessage(message, wParam, lParam, &result)) {
      return result;
    }
  }
  return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  QWidget* target = WidgetOf(m_hWnd);
  if (target == nullptr) return 0;
  QWidget& widget = *target;
  switch (message) {
    case WM_SETICON: {
      if (wParam != ICON_SMALL && wParam != ICON_BIG) return 0;
      HICON& slot = m_hWnd->icons[wParam];
      HICON previous = slot;
      slot = reinterpret_cast<HICON>(lParam);
      HICON shown =
          m_hWnd->icons[ICON_BIG] != nullptr ? m_hWnd->icons[ICON_BIG] : m_hWnd->icons[ICON_SMALL];
      widget.setWindowIcon(shown != nullptr ? platform::IconOf(shown) : QIcon());
      return reinterpret_cast<LRESULT>(previous);
    }
    case WM_ICONERASEBKGND: {
      HDC hdc = reinterpret_cast<HDC>(wParam);
      if (hdc == nullptr || hdc->painter == nullptr) return 0;
      hdc->painter->fillRect(widget.rect(), widget.palette().window());
      hdc->unerased = QRegion();
      return 1;
    }
    case BM_SETCHECK: {
      auto* button = qobject_cast<QAbstractButton*>(&widget);
      if (button == nullptr || !button->isCheckable()) return 0;
      // An exclusive button refuses to be unchecked; the message may do it.
      const bool exclusive = button->autoExclusive();
      button->setAutoExclusive(false);
      button->setChecked(wParam == BST_CHECKED);
      button->setAutoExclusive(exclusive);
      return 0;
    }
    default:
      return 0;
  }
}

LRESULT CWnd::Default() {
  return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam);
}

void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnDestroy() { Default(); }

// ---------------------------------------------------------------------------
// Buttons and binding.

CButton::CButton() = default;
CButton::~CButton() = default;

void CButton::SetCheck(int nCheck) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck), 0); }

CDataExchange::CDataExchange(CWnd* dlgWnd) : m_pDlgWnd(dlgWnd) {}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& control) {
  if (pDX == nullptr || pDX->m_pDlgWnd == nullptr || pDX->m_pDlgWnd->GetSafeHwnd() == nullptr) {
    throw std::logic_error("DDX_Control outside a dialog's data exchange");
  }
  auto* dialog =
      dynamic_cast<platform::DialogWindow*>(pDX->m_pDlgWnd->GetSafeHwnd()->widget.data());
  HWND hwnd = dialog != nullptr ? dialog->Control(nIDC) : nullptr;
  if (hwnd == nullptr) {
    throw std::logic_error("DDX_Control: the dialog has no control " + std::to_string(nIDC));
  }
  if (hwnd->wnd == &control) return;
  if (hwnd->wnd != nullptr || control.m_hWnd != nullptr) {
    throw std::logic_error("DDX_Control: control " + std::to_string(nIDC) + " is bound twice");
  }
  hwnd->wnd = &control;
  control.m_hWnd = hwnd;
}

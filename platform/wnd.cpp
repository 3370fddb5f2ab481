// Message routing, windows, device contexts and buttons on Qt widgets.
#include "platform/wnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/private/icon.h"
#include "platform/private/seam_hooks.h"
#include "platform/private/window.h"
#include "platform/winapp.h"

namespace {

constexpr const char* kHandleProperty = "kestrune_hwnd";
constexpr UINT kAllFiles = 0xFFFFFFFFu;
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

// clang-format off
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()
// clang-format on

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
    QObject::connect(timer.get(), &QTimer::timeout, widget, [hwnd, id] {
      if (!hwnd->destroying && platform::TheSeamHooks().timers_by_hand == 0)
        hwnd->Deliver(WM_TIMER, id, 0);
    });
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
  QMessageBox::StandardButtons buttons;
  switch (type & 0x0Fu) {
    case MB_OK:
      buttons = QMessageBox::Ok;
      break;
    case MB_YESNOCANCEL:
      // The program asks it only whether to save: the desktop's own words
      // for that question stand for Yes, No and Cancel.
      buttons = QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
      break;
    default:
      return 0;  // a button set this layer does not offer
  }
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (type & 0xF0u) {
    case MB_ICONERROR:
      icon = QMessageBox::Critical;
      break;
    case MB_ICONQUESTION:
      icon = QMessageBox::Question;
      break;
    case MB_ICONWARNING:
      icon = QMessageBox::Warning;
      break;
    default:
      break;
  }
  QWidget* owner = WidgetOf(m_hWnd);
  const QString title = caption != nullptr ? FromUtf8(caption) : QApplication::applicationName();
  QMessageBox box(icon, title, FromUtf8(text), buttons, owner);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  switch (box.exec()) {
    case QMessageBox::Cancel:
      return IDCANCEL;
    case QMessageBox::Save:
      return IDYES;
    case QMessageBox::Discard:
      return IDNO;
    default:
      // Ok, or a box closed without a button of its own.
      return (buttons & QMessageBox::Cancel) != 0 ? IDCANCEL : IDOK;
  }
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  QWidget* widget = WidgetOf(m_hWnd);
  if (widget == nullptr) return FALSE;
  HWND hwnd = m_hWnd;
  // The window's handle lives as long as its widget, the call's context.
  QMetaObject::invokeMethod(
      widget, [hwnd, message, wParam, lParam] { hwnd->Deliver(message, wParam, lParam); },
      Qt::QueuedConnection);
  return TRUE;
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
  QWidget* widget = WidgetOf(m_hWnd);
  if (widget == nullptr) return;
  widget->setGeometry(x, y, std::max(nWidth, 0), std::max(nHeight, 0));
  if (bRepaint != FALSE) widget->update();
}

void CWnd::DragAcceptFiles(BOOL bAccept) {
  if (QWidget* widget = WidgetOf(m_hWnd)) widget->setAcceptDrops(bAccept != FALSE);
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

BOOL CWnd::ShowWindow(int nCmdShow) {
  QWidget* widget = WidgetOf(m_hWnd);
  if (widget == nullptr) return FALSE;
  const BOOL was_visible = widget->isVisible() ? TRUE : FALSE;
  if (nCmdShow == SW_HIDE) {
    widget->hide();
  } else {
    widget->show();
    if (widget->isWindow()) {
      widget->raise();
      widget->activateWindow();
    }
  }
  return was_visible;
}

void CWnd::SetWindowText(const char* lpszString) {
  SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpszString));
}

void CWnd::GetWindowText(std::string& rString) const {
  rString.clear();
  if (m_hWnd == nullptr) return;
  const auto length = static_cast<std::size_t>(m_hWnd->Send(WM_GETTEXTLENGTH, 0, 0));
  std::string text(length + 1, '\0');
  const auto copied = static_cast<std::size_t>(
      m_hWnd->Send(WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
  text.resize(std::min(copied, length));
  rString = std::move(text);
}

namespace {

// What WM_GETTEXT reads and WM_SETTEXT writes: a window's caption, or the
// text the control shows.
QString TextOf(const QWidget& widget) {
  if (widget.isWindow()) return widget.windowTitle();
  if (const auto* edit = qobject_cast<const QLineEdit*>(&widget)) return edit->text();
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) return label->text();
  if (const auto* group = qobject_cast<const QGroupBox*>(&widget)) return group->title();
  if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) return button->text();
  return widget.accessibleName();
}

void SetTextOf(QWidget& widget, const QString& text) {
  if (widget.isWindow()) {
    widget.setWindowTitle(text);
  } else if (auto* edit = qobject_cast<QLineEdit*>(&widget)) {
    edit->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(&widget)) {
    label->setText(text);
  } else if (auto* group = qobject_cast<QGroupBox*>(&widget)) {
    group->setTitle(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
    // Qt gives the button its new text's mnemonic as its shortcut; a key of
    // the program's own stays.
    button->setText(text);
    if (const QVariant key = button->property(platform::kButtonKeyProperty); key.isValid())
      button->setShortcut(key.value<QKeySequence>());
  } else {
    widget.setAccessibleName(text);
  }
}

}  // namespace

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
      // A check set by the program is no click: no notification.
      const QSignalBlocker quiet(button);
      const bool exclusive = button->autoExclusive();
      button->setAutoExclusive(false);
      button->setChecked(wParam == BST_CHECKED);
      button->setAutoExclusive(exclusive);
      return 0;
    }
    case WM_SETTEXT:
      SetTextOf(widget, FromUtf8(reinterpret_cast<const char*>(lParam)));
      return TRUE;
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(TextOf(widget).toUtf8().size());
    case WM_GETTEXT: {
      // At most wParam - 1 bytes and the terminating zero, as the window
      // system copies; the bytes copied.
      auto* buffer = reinterpret_cast<char*>(lParam);
      if (buffer == nullptr || wParam == 0) return 0;
      const QByteArray text = TextOf(widget).toUtf8();
      const std::size_t copied = std::min<std::size_t>(static_cast<std::size_t>(text.size()),
                                                       static_cast<std::size_t>(wParam) - 1);
      std::copy_n(text.constData(), copied, buffer);
      buffer[copied] = '\0';
      return static_cast<LRESULT>(copied);
    }
    case WM_DROPFILES:
      // A drop nobody handled is released all the same.
      DragFinish(reinterpret_cast<HDROP>(wParam));
      return 0;
    case BM_GETCHECK: {
      auto* button = qobject_cast<QAbstractButton*>(&widget);
      return button != nullptr && button->isChecked() ? static_cast<LRESULT>(BST_CHECKED)
                                                      : static_cast<LRESULT>(BST_UNCHECKED);
    }
    case CB_ADDSTRING: {
      auto* combo = qobject_cast<QComboBox*>(&widget);
      if (combo == nullptr || lParam == 0) return CB_ERR;
      // The program's own changes notify nobody; and as on the window
      // system, adding the first item selects nothing.
      const QSignalBlocker quiet(combo);
      const bool first = combo->count() == 0;
      combo->addItem(FromUtf8(reinterpret_cast<const char*>(lParam)));
      if (first) combo->setCurrentIndex(-1);
      return combo->count() - 1;
    }
    case TBM_GETPOS:
    case TBM_GETRANGEMAX:
    case TBM_SETPOS:
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX:
    case TBM_SETPAGESIZE: {
      auto* slider = qobject_cast<QSlider*>(&widget);
      if (slider == nullptr) return 0;
      // The program's own changes notify nobody.
      const QSignalBlocker quiet(slider);
      const int value = static_cast<int>(lParam);
      switch (message) {
        case TBM_GETPOS:
          return slider->value();
        case TBM_GETRANGEMAX:
          return slider->maximum();
        case TBM_SETPOS:
          slider->setValue(value);
          return 0;
        case TBM_SETRANGEMIN:
          slider->setMinimum(value);
          return 0;
        case TBM_SETRANGEMAX:
          slider->setMaximum(value);
          return 0;
        default: {
          const int before = slider->pageStep();
          slider->setPageStep(value);
          return before;
        }
      }
    }
    case CB_SETCURSEL: {
      auto* combo = qobject_cast<QComboBox*>(&widget);
      if (combo == nullptr) return CB_ERR;
      const QSignalBlocker quiet(combo);
      const auto index = static_cast<std::intptr_t>(wParam);
      if (index < 0 || index >= combo->count()) {
        combo->setCurrentIndex(-1);  // -1 or out of range: no selection
        return CB_ERR;
      }
      combo->setCurrentIndex(static_cast<int>(index));
      return index;
    }
    case CB_GETCURSEL: {
      auto* combo = qobject_cast<QComboBox*>(&widget);
      return combo != nullptr ? combo->currentIndex() : CB_ERR;
    }
    case LB_ADDSTRING: {
      auto* list = qobject_cast<QListWidget*>(&widget);
      if (list == nullptr || lParam == 0) return LB_ERR;
      list->addItem(FromUtf8(reinterpret_cast<const char*>(lParam)));
      return list->count() - 1;
    }
    case LB_DELETESTRING: {
      auto* list = qobject_cast<QListWidget*>(&widget);
      if (list == nullptr || wParam >= static_cast<WPARAM>(list->count())) return LB_ERR;
      delete list->takeItem(static_cast<int>(wParam));
      return list->count();
    }
    case LB_RESETCONTENT:
      if (auto* list = qobject_cast<QListWidget*>(&widget)) list->clear();
      return 0;
    case LB_GETCOUNT: {
      auto* list = qobject_cast<QListWidget*>(&widget);
      return list != nullptr ? list->count() : LB_ERR;
    }
    case LB_SETTOPINDEX: {
      auto* list = qobject_cast<QListWidget*>(&widget);
      if (list == nullptr || wParam >= static_cast<WPARAM>(list->count())) return LB_ERR;
      list->scrollToItem(list->item(static_cast<int>(wParam)), QAbstractItemView::PositionAtTop);
      return 0;
    }
    case LB_GETTEXTLEN:
    case LB_GETTEXT: {
      auto* list = qobject_cast<QListWidget*>(&widget);
      if (list == nullptr || wParam >= static_cast<WPARAM>(list->count())) return LB_ERR;
      const QByteArray text = list->item(static_cast<int>(wParam))->text().toUtf8();
      // LB_GETTEXT copies into a buffer of the length LB_GETTEXTLEN gave, plus one.
      if (message == LB_GETTEXT) {
        auto* buffer = reinterpret_cast<char*>(lParam);
        if (buffer == nullptr) return LB_ERR;
        std::copy_n(text.constData(), text.size(), buffer);
        buffer[text.size()] = '\0';
      }
      return static_cast<LRESULT>(text.size());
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
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnDropFiles(HDROP) { Default(); }

CWnd* platform::msgmap::WndOfHandle(WPARAM wParam) {
  HWND hwnd = reinterpret_cast<HWND>(wParam);
  return hwnd != nullptr ? hwnd->wnd : nullptr;
}

// ---------------------------------------------------------------------------
// Dropped files.

UINT DragQueryFile(HDROP hDrop, UINT iFile, char* lpszFile, UINT cch) {
  if (hDrop == nullptr) return 0;
  if (iFile == kAllFiles) return static_cast<UINT>(hDrop->files.size());
  if (iFile >= hDrop->files.size()) return 0;
  const std::string& path = hDrop->files[iFile];
  if (lpszFile == nullptr) return static_cast<UINT>(path.size());
  if (cch == 0) return 0;
  const std::size_t copied = std::min<std::size_t>(path.size(), cch - 1);
  path.copy(lpszFile, copied);
  lpszFile[copied] = '\0';
  return static_cast<UINT>(copied);
}

void DragFinish(HDROP hDrop) { delete hDrop; }

// ---------------------------------------------------------------------------
// Buttons and binding.

CButton::CButton() = default;
CButton::~CButton() = default;

void CButton::SetCheck(int nCheck) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck), 0); }

int CButton::GetCheck() const {
  return m_hWnd != nullptr ? static_cast<int>(m_hWnd->Send(BM_GETCHECK, 0, 0)) : 0;
}

CEdit::CEdit() = default;
CEdit::~CEdit() = default;

CSliderCtrl::CSliderCtrl() = default;
CSliderCtrl::~CSliderCtrl() = default;

void CSliderCtrl::SetRange(int nMin, int nMax, BOOL bRedraw) {
  SendMessage(TBM_SETRANGEMIN, 0, nMin);
  SendMessage(TBM_SETRANGEMAX, static_cast<WPARAM>(bRedraw), nMax);
}

int CSliderCtrl::GetRangeMax() const {
  return m_hWnd != nullptr ? static_cast<int>(m_hWnd->Send(TBM_GETRANGEMAX, 0, 0)) : 0;
}

void CSliderCtrl::SetPos(int nPos) { SendMessage(TBM_SETPOS, 1, nPos); }

int CSliderCtrl::GetPos() const {
  return m_hWnd != nullptr ? static_cast<int>(m_hWnd->Send(TBM_GETPOS, 0, 0)) : 0;
}

int CSliderCtrl::SetPageSize(int nSize) {
  return static_cast<int>(SendMessage(TBM_SETPAGESIZE, 0, nSize));
}

CComboBox::CComboBox() = default;
CComboBox::~CComboBox() = default;

int CComboBox::AddString(const char* lpszString) {
  if (m_hWnd == nullptr) return CB_ERR;
  return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszString)));
}

int CComboBox::SetCurSel(int nSelect) {
  if (m_hWnd == nullptr) return CB_ERR;
  return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nSelect), 0));
}

int CComboBox::GetCurSel() const {
  return m_hWnd != nullptr ? static_cast<int>(m_hWnd->Send(CB_GETCURSEL, 0, 0)) : CB_ERR;
}

CListBox::CListBox() = default;
CListBox::~CListBox() = default;

int CListBox::AddString(const char* lpszItem) {
  if (m_hWnd == nullptr) return LB_ERR;
  return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszItem)));
}

int CListBox::DeleteString(UINT nIndex) {
  if (m_hWnd == nullptr) return LB_ERR;
  return static_cast<int>(SendMessage(LB_DELETESTRING, nIndex, 0));
}

void CListBox::ResetContent() { SendMessage(LB_RESETCONTENT, 0, 0); }

int CListBox::GetCount() const {
  return m_hWnd != nullptr ? static_cast<int>(m_hWnd->Send(LB_GETCOUNT, 0, 0)) : LB_ERR;
}

int CListBox::SetTopIndex(int nIndex) {
  if (m_hWnd == nullptr || nIndex < 0) return LB_ERR;
  return static_cast<int>(SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(nIndex), 0));
}

void CListBox::GetText(int nIndex, std::string& rString) const {
  rString.clear();
  if (m_hWnd == nullptr || nIndex < 0) return;
  const auto index = static_cast<WPARAM>(nIndex);
  const LRESULT length = m_hWnd->Send(LB_GETTEXTLEN, index, 0);
  if (length < 0) return;
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  m_hWnd->Send(LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  rString = std::move(text);
}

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

// Dialogs built from their templates on QDialog: dialog units, controls,
// window messages from Qt events, and the modal loop.
#include "platform/dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QUrl>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "platform/private/window.h"

namespace platform {
namespace {

constexpr const char* kShellFont = "MS Shell Dlg";
constexpr double kShellFontBaseX = 6.0;

LPARAM PackPoint(int x, int y) {
  const auto low =
      static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(x)));
  const auto high =
      static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(y)));
  return static_cast<LPARAM>(low | (high << 16));
}

WPARAM CommandOf(int id, UINT code) {
  return static_cast<WPARAM>((static_cast<std::uint32_t>(code) << 16) |
                             (static_cast<std::uint32_t>(id) & 0xFFFFu));
}

// The virtual-key code of a key a custom control takes; 0 for every other
// key, which goes on to the dialog (Tab, Escape, Return, F1 among them).
UINT VirtualKeyOf(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Space:
      return VK_SPACE;
    case Qt::Key_End:
      return VK_END;
    case Qt::Key_Home:
      return VK_HOME;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Down:
      return VK_DOWN;
    default:
      return 0;
  }
}

// A control of ControlKind::Custom.
class CustomControl final : public QWidget {
 public:
  explicit CustomControl(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::TabFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {}

  void keyPressEvent(QKeyEvent* event) override {
    const UINT key = VirtualKeyOf(*event);
    HWND__* handle = HWND__::Of(this);
    if (key == 0 || handle == nullptr) {
      event->ignore();  // on to the dialog
      return;
    }
    // The repeat count in the low word; bit 30 of the flags: the key was down already.
    const LPARAM key_data = event->isAutoRepeat() ? LPARAM{1} | (LPARAM{1} << 30) : LPARAM{1};
    handle->Deliver(WM_KEYDOWN, key, key_data);
  }

  void focusInEvent(QFocusEvent* event) override {
    QWidget::focusInEvent(event);
    if (HWND__* handle = HWND__::Of(this)) handle->Deliver(WM_SETFOCUS, 0, 0);
  }

  void focusOutEvent(QFocusEvent* event) override {
    QWidget::focusOutEvent(event);
    if (HWND__* handle = HWND__::Of(this)) handle->Deliver(WM_KILLFOCUS, 0, 0);
  }
};

// `text` broken at spaces into lines no wider than `width`, as a button
// with BS_MULTILINE shows it; a word wider than that keeps a line of its own.
QString WrappedText(const QString& text, const QFontMetrics& metrics, int width) {
  QString wrapped;
  QString line;
  for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
    const QString longer = line.isEmpty() ? word : line + u' ' + word;
    if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
      wrapped += line + u'\n';
      line = word;
    } else {
      line = longer;
    }
  }
  return wrapped + line;
}

Qt::WindowFlags FlagsOf(const DialogTemplate& dialog_template) {
  const DWORD style = dialog_template.style;
  // A taskbar entry needs a window of its own, not a transient dialog.
  Qt::WindowFlags flags =
      (dialog_template.ex_style & WS_EX_APPWINDOW) != 0 ? Qt::Window : Qt::Dialog;
  flags |= Qt::CustomizeWindowHint;
  if ((style & WS_CAPTION) == WS_CAPTION) flags |= Qt::WindowTitleHint;
  if ((style & WS_SYSMENU) != 0) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  return flags;
}

}  // namespace

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const std::int64_t product = std::int64_t{a} * b;
  const std::int64_t half = std::abs(std::int64_t{c}) / 2;
  // Rounds half away from zero.
  const bool negative = (product < 0) != (c < 0);
  const std::int64_t magnitude = (std::abs(product) + half) / std::abs(std::int64_t{c});
  return static_cast<int>(negative ? -magnitude : magnitude);
}

QFont DialogFontOf(const DialogTemplate& dialog_template) {
  const QString family = QString::fromUtf8(dialog_template.font_name);
  const bool substitute = family == QLatin1String(kShellFont) || !QFontDatabase::hasFamily(family);
  QFont font = substitute ? QFontDatabase::systemFont(QFontDatabase::GeneralFont) : QFont(family);
  font.setPointSize(dialog_template.font_points);
  font.setWeight(dialog_template.font_weight >= 600 ? QFont::Bold : QFont::Normal);
  font.setItalic(dialog_template.font_italic);
  if (!substitute) return font;
  // "MS Shell Dlg" names the window system's dialog font, which does not
  // exist here; the system UI font at the same size stands in for it. The
  // template's layout was made for that font's base width (6 pixels at 8
  // points and 96 dpi), so a wider stand-in is condensed until it is no
  // wider: the controls then keep their places and their texts fit.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const qreal dpi = screen != nullptr ? screen->logicalDotsPerInchX() : 96.0;
  const int widest = qRound(kShellFontBaseX * dialog_template.font_points / 8.0 * dpi / 96.0);
  font.setStretch(FittingStretch(font, widest));
  return font;
}

int FittingStretch(QFont font, int widest) {
  const auto fits = [&font, widest](int stretch) {
    font.setStretch(stretch);
    return BaseUnitsOf(font).x <= widest;
  };
  const auto face = [&font](int stretch) {
    font.setStretch(stretch);
    const QFontInfo info(font);
    return info.family() + QLatin1Char('/') + info.styleName();
  };
  if (fits(QFont::Unstretched)) return QFont::Unstretched;
  // Each stretch tried costs a font match and load, so the search starts at
  // a guess: on one face, advances shrink in proportion to the stretch.
  // The base width fits while the 52 letters are at most 52 * widest + 25 wide.
  font.setStretch(QFont::Unstretched);
  const int full = QFontMetrics(font).horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  int stretch = full > 0 ? (52 * widest + 25) * QFont::Unstretched / full : QFont::ExtraCondensed;
  stretch = std::clamp(stretch, static_cast<int>(QFont::ExtraCondensed), QFont::Unstretched - 1);
  while (stretch > QFont::ExtraCondensed && !fits(stretch)) --stretch;
  while (stretch < QFont::Unstretched - 1 && fits(stretch + 1)) ++stretch;
  // Every stretch above the one found fails, as the search from the top
  // would find, when they all share the face of the unstretched font: its
  // widths only grow with the stretch. Otherwise that search is made.
  if (face(stretch + 1) == face(QFont::Unstretched) && !fits(stretch + 1) && fits(stretch))
    return stretch;
  for (stretch = QFont::Unstretched; stretch > QFont::ExtraCondensed; --stretch) {
    if (fits(stretch)) break;
  }
  return stretch;
}

BaseUnits BaseUnitsOf(const QFont& font) {
  const QFontMetrics metrics(font);
  const int width = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return BaseUnits{(width / 26 + 1) / 2, metrics.height()};
}

// ---------------------------------------------------------------------------

DialogWindow::DialogWindow(CDialog& owner, const DialogTemplate& dialog_template, QWidget* parent)
    : QDialog(parent) {
  m_handle.wnd = &owner;
  m_handle.style = dialog_template.style;
  m_handle.Attach(this);
  owner.m_hWnd = &m_handle;

  setWindowFlags(FlagsOf(dialog_template));
  setWindowTitle(QString::fromUtf8(dialog_template.caption));
  if (windowTitle().isEmpty()) setAccessibleName(QApplication::applicationName());
  setSizeGripEnabled(false);
  setMouseTracking(true);  // moves without a button held are messages too
  // The paint fills the background itself (see paintEvent).
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);

  const QFont font = DialogFontOf(dialog_template);
  setFont(font);
  m_units = BaseUnitsOf(font);

  const int width = MulDiv(dialog_template.cx, m_units.x, 4);
  const int height = MulDiv(dialog_template.cy, m_units.y, 8);
  if ((dialog_template.style & WS_THICKFRAME) != 0) {
    resize(width, height);
  } else {
    setFixedSize(width, height);
  }
  QPoint origin(MulDiv(dialog_template.x, m_units.x, 4), MulDiv(dialog_template.y, m_units.y, 8));
  if (parent == nullptr) {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
      origin += screen->availableGeometry().topLeft();
  }
  move(origin);

  for (const DialogItemTemplate& item : dialog_template.items) AddControl(item);
  for (std::size_t i = 1; i < m_controls.size(); ++i) {
    QWidget::setTabOrder(m_controls[i - 1]->widget, m_controls[i]->widget);
    // A static text names the control after it, as screen readers take the
    // label before a control on the window system.
    if (auto* label = qobject_cast<QLabel*>(m_controls[i - 1]->widget.data());
        label != nullptr && qobject_cast<QLabel*>(m_controls[i]->widget.data()) == nullptr) {
      label->setBuddy(m_controls[i]->widget);
      // A list's accessible interface reads no label: the text is its name.
      if (auto* list = qobject_cast<QListWidget*>(m_controls[i]->widget.data()))
        list->setAccessibleName(label->text());
    }
  }
}

DialogWindow::~DialogWindow() {
  // Hidden while the controls' handles still exist: hiding moves the focus,
  // and a control that loses it sends a message.
  hide();
}

void DialogWindow::AddControl(const DialogItemTemplate& item) {
  auto control = std::make_unique<HWND__>();
  control->id = item.id;
  control->style = item.style;
  const QString text = QString::fromUtf8(item.text);
  QWidget* widget = nullptr;
  switch (item.kind) {
    case ControlKind::GroupBox:
      widget = new QGroupBox(text, this);
      break;
    case ControlKind::AutoRadioButton: {
      auto* radio = new QRadioButton(text, this);
      radio->setAutoExclusive(true);
      // The template gives the radio buttons no tab stop; they keep Qt's tab
      // focus anyway so that the mouse mode can be chosen from the keyboard:
      // Tab enters the checked one, the arrow keys move between them.
      radio->setFocusPolicy(Qt::StrongFocus);
      widget = radio;
      break;
    }
    case ControlKind::PushButton: {
      auto* button = new QPushButton(text, this);
      button->setAutoDefault(false);
      button->setFocusPolicy((item.style & WS_TABSTOP) != 0 ? Qt::StrongFocus : Qt::ClickFocus);
      widget = button;
      break;
    }
    case ControlKind::Custom:
      widget = new CustomControl(this);
      widget->setAccessibleName(text);
      break;
    case ControlKind::AutoCheckBox: {
      auto* check = new QCheckBox(text, this);
      check->setFocusPolicy((item.style & WS_TABSTOP) != 0 ? Qt::StrongFocus : Qt::ClickFocus);
      widget = check;
      break;
    }
    case ControlKind::Static: {
      auto* label = new QLabel(text, this);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      label->setTextFormat(Qt::PlainText);
      // A left-aligned static text wraps its words, as on the window system.
      label->setWordWrap((item.style & SS_TYPEMASK) == SS_LEFT);
      widget = label;
      break;
    }
    case ControlKind::ComboBox: {
      auto* combo = new QComboBox(this);
      combo->setFocusPolicy((item.style & WS_TABSTOP) != 0 ? Qt::StrongFocus : Qt::ClickFocus);
      widget = combo;
      break;
    }
    case ControlKind::Slider: {
      auto* slider = new QSlider(Qt::Horizontal, this);
      slider->setFocusPolicy((item.style & WS_TABSTOP) != 0 ? Qt::StrongFocus : Qt::ClickFocus);
      slider->setAccessibleName(text);
      widget = slider;
      break;
    }
    case ControlKind::ListBox: {
      auto* list = new QListWidget(this);
      list->setFocusPolicy((item.style & WS_TABSTOP) != 0 ? Qt::StrongFocus : Qt::ClickFocus);
      list->setSelectionMode(QAbstractItemView::SingleSelection);
      list->setUniformItemSizes(true);  // lines added by the thousand stay cheap
      list->setVerticalScrollBarPolicy((item.style & WS_VSCROLL) != 0 ? Qt::ScrollBarAsNeeded
                                                                      : Qt::ScrollBarAlwaysOff);
      widget = list;
      break;
    }
    case ControlKind::Edit: {
      auto* edit = new QLineEdit(text, this);
      edit->setFocusPolicy((item.style & WS_TABSTOP) != 0 ? Qt::StrongFocus : Qt::ClickFocus);
      widget = edit;
      break;
    }
  }
  if (widget == nullptr) throw std::logic_error("a control kind without a widget");
  widget->setGeometry(MulDiv(item.x, m_units.x, 4), MulDiv(item.y, m_units.y, 8),
                      MulDiv(item.cx, m_units.x, 4), MulDiv(item.cy, m_units.y, 8));
  // The stand-in font and Qt's larger check marks can need more room than
  // the template gives a radio button or a check box; it grows to the right,
  // never shrinks.
  if ((item.kind == ControlKind::AutoRadioButton || item.kind == ControlKind::AutoCheckBox) &&
      widget->sizeHint().width() > widget->width()) {
    widget->resize(widget->sizeHint().width(), widget->height());
  }
  if (item.kind == ControlKind::PushButton && (item.style & BS_MULTILINE) != 0) {
    auto* button = static_cast<QPushButton*>(widget);
    const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    button->setText(WrappedText(text, button->fontMetrics(), button->width() - 2 * margin));
    button->setAccessibleName(text);  // read as one line
  }
  // The template's height of a combo box is its dropped list's; the closed
  // box is as high as its font and frame need.
  if (item.kind == ControlKind::ComboBox)
    widget->resize(widget->width(), widget->sizeHint().height());
  widget->setVisible((item.style & WS_VISIBLE) != 0);
  control->Attach(widget);
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) NotifyClicks(*button, *control);
  if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    HWND hwnd = control.get();
    HWND dialog = &m_handle;
    // Only the user's choices: CB_SETCURSEL and CB_ADDSTRING block the signal.
    connect(combo, &QComboBox::currentIndexChanged, this, [dialog, hwnd] {
      dialog->Deliver(WM_COMMAND, CommandOf(hwnd->id, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(hwnd));
    });
  }
  if (auto* slider = qobject_cast<QSlider*>(widget)) {
    HWND hwnd = control.get();
    HWND dialog = &m_handle;
    // Only the user's changes: the TBM_ messages block the signal.
    connect(slider, &QSlider::valueChanged, this, [dialog, hwnd](int value) {
      // The code in the low word, the position in the high one.
      dialog->Deliver(WM_HSCROLL,
                      CommandOf(static_cast<int>(TB_THUMBPOSITION), static_cast<UINT>(value)),
                      reinterpret_cast<LPARAM>(hwnd));
    });
  }
  m_controls.push_back(std::move(control));
}

void DialogWindow::NotifyClicks(QAbstractButton& button, HWND__& control) {
  HWND hwnd = &control;
  HWND dialog = &m_handle;
  auto notify = [dialog, hwnd] {
    dialog->Deliver(WM_COMMAND, CommandOf(hwnd->id, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
  };
  // A click (mouse, Space, the arrow keys between radio buttons, the
  // accessible Press action) notifies once, when it ends, whether or not the
  // check changed. A check changed outside a click (the accessible Toggle
  // action) notifies too, for a radio button only when it becomes checked,
  // as a click would have done. BM_SETCHECK blocks the signals: a check set
  // by the program notifies nobody.
  auto clicking = std::make_shared<bool>(false);
  connect(&button, &QAbstractButton::pressed, this, [clicking] { *clicking = true; });
  connect(&button, &QAbstractButton::released, this, [clicking] { *clicking = false; });
  connect(&button, &QAbstractButton::clicked, this, notify);
  if (!button.isCheckable()) return;
  const bool radio = qobject_cast<QRadioButton*>(&button) != nullptr;
  connect(&button, &QAbstractButton::toggled, this, [clicking, radio, notify](bool checked) {
    if (*clicking || (radio && !checked)) return;
    notify();
  });
}

HWND__* DialogWindow::Control(int id) {
  for (const auto& control : m_controls) {
    if (control->id == id) return control.get();
  }
  return nullptr;
}

QWidget* DialogWindow::FirstTabStop() const {
  for (const auto& control : m_controls) {
    QWidget* widget = control->widget.data();
    if ((control->style & WS_TABSTOP) != 0 && widget != nullptr && widget->isEnabled() &&
        widget->isVisibleTo(this)) {
      return widget;
    }
  }
  return nullptr;
}

void DialogWindow::paintEvent(QPaintEvent* event) {
  // The background is filled only where the paint handler left the area
  // uncovered (or just before it draws something that does not hide it),
  // not erased all over first and then painted over again.
  QPainter painter(this);
  HDC__ context{this, &painter, event->region()};
  m_handle.paint = &context;
  m_handle.Deliver(WM_PAINT, 0, 0);
  m_handle.paint = nullptr;
  EraseUnder(context, rect());
}

void DialogWindow::DeliverSize() {
  const UINT kind = isMinimized() ? SIZE_MINIMIZED : isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
  m_handle.Deliver(WM_SIZE, kind, PackPoint(width(), height()));
}

void DialogWindow::resizeEvent(QResizeEvent*) { DeliverSize(); }

void DialogWindow::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Minimising and restoring keep the widget's size, so Qt sends no resize.
  if (event->type() == QEvent::WindowStateChange) DeliverSize();
}

bool DialogWindow::OverControl(const QPoint& at) const {
  // Events a control left unhandled reach its parent in Qt; the window
  // system sends them to the control alone. Group boxes are transparent to
  // the mouse there, and disabled controls pass it on to the dialog.
  const QWidget* child = childAt(at);
  return child != nullptr && child->isEnabled() && qobject_cast<const QGroupBox*>(child) == nullptr;
}

void DialogWindow::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() != Qt::LeftButton || OverControl(at)) return;
  m_handle.Deliver(WM_LBUTTONDOWN, MK_LBUTTON, PackPoint(at.x(), at.y()));
}

void DialogWindow::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // Qt grabs the mouse while a button is held; the window system would not
  // send this window what happens outside it.
  if (event->button() != Qt::LeftButton || !rect().contains(at) || OverControl(at)) return;
  m_handle.Deliver(WM_LBUTTONUP, 0, PackPoint(at.x(), at.y()));
}

void DialogWindow::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (!rect().contains(at) || OverControl(at)) return;
  const WPARAM flags = (event->buttons() & Qt::LeftButton) != 0 ? MK_LBUTTON : 0;
  m_handle.Deliver(WM_MOUSEMOVE, flags, PackPoint(at.x(), at.y()));
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      m_handle.Deliver(WM_COMMAND, CommandOf(IDCANCEL, BN_CLICKED), 0);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // A push button with the focus is the default button while it has it.
      if (auto* button = qobject_cast<QPushButton*>(focusWidget());
          button != nullptr && button->isEnabled()) {
        button->click();
      } else {
        m_handle.Deliver(WM_COMMAND, CommandOf(IDOK, BN_CLICKED), 0);
      }
      return;
    case Qt::Key_F1:
      m_handle.Deliver(WM_COMMAND, CommandOf(static_cast<int>(ID_HELP), 0), 0);
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

std::optional<std::vector<std::string>> DialogWindow::AcceptableDrop(const QMimeData* mime) const {
  if (!acceptDrops() || mime == nullptr || !mime->hasUrls()) return std::nullopt;
  const QStringList patterns =
      property(kDropPatternsProperty).toString().split(u';', Qt::SkipEmptyParts);
  std::vector<std::string> files;
  for (const QUrl& url : mime->urls()) {
    if (!url.isLocalFile()) return std::nullopt;
    const QString path = url.toLocalFile();
    const QString name = QFileInfo(path).fileName();
    const bool matches =
        patterns.isEmpty() || std::any_of(patterns.begin(), patterns.end(), [&](const QString& p) {
          return QRegularExpression::fromWildcard(p.trimmed(), Qt::CaseInsensitive)
              .match(name)
              .hasMatch();
        });
    if (!matches) return std::nullopt;
    files.push_back(QFile::encodeName(path).toStdString());
  }
  if (files.empty()) return std::nullopt;
  return files;
}

void DialogWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (AcceptableDrop(event->mimeData())) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void DialogWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (AcceptableDrop(event->mimeData())) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void DialogWindow::dropEvent(QDropEvent* event) {
  std::optional<std::vector<std::string>> files = AcceptableDrop(event->mimeData());
  if (!files) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  // Released by the handler with DragFinish, or by the default handling.
  auto* drop = new HDROP__{std::move(*files)};
  m_handle.Deliver(WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
}

void DialogWindow::closeEvent(QCloseEvent* event) {
  // The close box asks; the dialog decides (by default: IDCANCEL).
  event->ignore();
  m_handle.Deliver(WM_CLOSE, 0, 0);
}

// ---------------------------------------------------------------------------

bool DialogAccess::Create(CDialog& dialog) {
  const DialogTemplate* dialog_template = FindDialogTemplate(dialog.m_nIDTemplate);
  if (dialog_template == nullptr || dialog.m_window) return false;
  QWidget* parent = dialog.m_pParentWnd != nullptr && dialog.m_pParentWnd->GetSafeHwnd() != nullptr
                        ? dialog.m_pParentWnd->GetSafeHwnd()->widget.data()
                        : nullptr;
  dialog.m_nModalResult = -1;
  dialog.m_window = std::make_unique<DialogWindow>(dialog, *dialog_template, parent);
  try {
    if (dialog.OnInitDialog() != FALSE) {
      if (QWidget* first = dialog.m_window->FirstTabStop()) first->setFocus(Qt::OtherFocusReason);
    }
  } catch (...) {
    Destroy(dialog);
    throw;
  }
  return true;
}

void DialogAccess::Destroy(CDialog& dialog) {
  if (!dialog.m_window) return;
  DialogWindow& window = *dialog.m_window;
  window.Handle().destroying = true;
  window.Handle().Send(WM_DESTROY, 0, 0);
  for (const auto& control : window.Controls()) {
    if (control->wnd != nullptr) control->wnd->m_hWnd = nullptr;
    control->wnd = nullptr;
  }
  dialog.m_hWnd = nullptr;
  window.Handle().wnd = nullptr;
  dialog.m_window.reset();
}

}  // namespace platform

// ---------------------------------------------------------------------------

// clang-format off
BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, &CDialog::OnOK)
  ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()
// clang-format on

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() {
  // Only a dialog left by an exception still has its window: no messages
  // reach the parts of the object already destroyed.
  if (m_window) {
    for (const auto& control : m_window->Controls()) {
      if (control->wnd != nullptr) control->wnd->m_hWnd = nullptr;
      control->wnd = nullptr;
    }
    m_window->Handle().wnd = nullptr;
    m_hWnd = nullptr;
    m_window.reset();
  }
}

INT_PTR CDialog::DoModal() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    // Started without a window system (see main.cpp): there is nothing to show it on.
    std::fputs("Cannot open the window: there is no display (DISPLAY is not set).\n", stderr);
    PostQuitMessage(1);
    return -1;
  }
  if (!platform::DialogAccess::Create(*this)) return -1;
  struct DestroyOnExit {
    CDialog& dialog;
    ~DestroyOnExit() { platform::DialogAccess::Destroy(dialog); }
  } destroy{*this};
  if (!m_window->m_endRequested) m_window->exec();
  return m_nModalResult;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  if (m_window) return FALSE;
  m_nIDTemplate = nIDTemplate;
  m_pParentWnd = pParentWnd;
  if (!platform::DialogAccess::Create(*this)) return FALSE;
  if ((m_hWnd->style & WS_VISIBLE) != 0) ShowWindow(SW_SHOW);
  return TRUE;
}

BOOL CDialog::DestroyWindow() {
  if (!m_window) return FALSE;
  platform::DialogAccess::Destroy(*this);
  return TRUE;
}

void CDialog::EndDialog(int nResult) {
  m_nModalResult = nResult;
  if (!m_window) return;
  m_window->m_endRequested = true;
  m_window->done(nResult);
}

BOOL CDialog::OnInitDialog() {
  CDataExchange exchange(this);
  DoDataExchange(&exchange);
  return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK() { EndDialog(IDOK); }

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    SendMessage(WM_COMMAND, platform::CommandOf(IDCANCEL, BN_CLICKED), 0);
    return 0;
  }
  return CWnd::DefWindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------

// clang-format off
BEGIN_MESSAGE_MAP(CDialogEx, CDialog)
END_MESSAGE_MAP()
// clang-format on

CDialogEx::CDialogEx(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent) {}

CDialogEx::~CDialogEx() = default;

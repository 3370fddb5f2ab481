// Windows, device contexts, buttons and message maps: the window calls the
// program makes, carried out on Qt widgets. Holds no Qt.
#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "platform/icons.h"
#include "platform/wintypes.h"

// Marks message handlers in class declarations; expands to nothing.
#define afx_msg

class CCmdTarget;
class CWnd;

// ---------------------------------------------------------------------------
// Message maps. Each class with DECLARE_MESSAGE_MAP owns a static table of
// entries chained to its base class's table; a message is offered to the
// entries in order, most derived class first, and the first match handles
// it. An entry calls its handler through a thunk made for the handler's exact
// signature, so a handler of the wrong type does not compile.

// Calls one handler of `target` with the message's parameters.
using AFX_PMSG_THUNK = LRESULT (*)(CCmdTarget& target, WPARAM wParam, LPARAM lParam);

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // 0 ends the table
  UINT nCode;     // WM_COMMAND only: the notification code
  UINT nID;       // WM_COMMAND only: the control or command id
  AFX_PMSG_THUNK pfn;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();  // null for the root of the chain
  const AFX_MSGMAP_ENTRY* lpEntries;
};

namespace platform::msgmap {

template <class MemberPointer>
struct MemberOf;
template <class C, class Signature>
struct MemberOf<Signature C::*> {
  using Class = C;
  using Type = Signature;
};

// A member function of T (or of a base of T) with exactly this signature.
template <class T, auto Handler, class Signature>
concept HandlerOf = std::is_member_function_pointer_v<decltype(Handler)> &&
    std::is_base_of_v<typename MemberOf<decltype(Handler)>::Class, T> &&
    std::is_same_v<typename MemberOf<decltype(Handler)>::Type, Signature>;

// Parts of a message's parameters, as the window system packs them.
inline constexpr UINT LowWord(std::uintptr_t v) { return static_cast<UINT>(v & 0xFFFFu); }
inline constexpr UINT HighWord(std::uintptr_t v) { return static_cast<UINT>((v >> 16) & 0xFFFFu); }
inline constexpr LONG SignedLowWord(LPARAM v) {
  return static_cast<std::int16_t>(
      static_cast<std::uint16_t>(static_cast<std::uintptr_t>(v) & 0xFFFFu));
}
inline constexpr LONG SignedHighWord(LPARAM v) {
  return static_cast<std::int16_t>(
      static_cast<std::uint16_t>((static_cast<std::uintptr_t>(v) >> 16) & 0xFFFFu));
}

// The thunks. A handler of another signature stops the build here.
template <class T, auto Handler>
LRESULT Void(CCmdTarget& target, WPARAM, LPARAM) {
  static_assert(HandlerOf<T, Handler, void()>, "the handler must be void ()");
  (static_cast<T&>(target).*Handler)();
  return 0;
}

template <class T, auto Handler>
LRESULT Size(CCmdTarget& target, WPARAM wParam, LPARAM lParam) {
  static_assert(HandlerOf<T, Handler, void(UINT, int, int)>,
                "OnSize must be void (UINT, int, int)");
  const auto packed = static_cast<std::uintptr_t>(lParam);
  (static_cast<T&>(target).*Handler)(static_cast<UINT>(wParam), static_cast<int>(LowWord(packed)),
                                     static_cast<int>(HighWord(packed)));
  return 0;
}

template <class T, auto Handler>
LRESULT Mouse(CCmdTarget& target, WPARAM wParam, LPARAM lParam) {
  static_assert(HandlerOf<T, Handler, void(UINT, CPoint)>,
                "a mouse handler must be void (UINT, CPoint)");
  (static_cast<T&>(target).*Handler)(static_cast<UINT>(wParam),
                                     CPoint(SignedLowWord(lParam), SignedHighWord(lParam)));
  return 0;
}

template <class T, auto Handler>
LRESULT Timer(CCmdTarget& target, WPARAM wParam, LPARAM) {
  static_assert(HandlerOf<T, Handler, void(UINT_PTR)>, "OnTimer must be void (UINT_PTR)");
  (static_cast<T&>(target).*Handler)(static_cast<UINT_PTR>(wParam));
  return 0;
}

template <class T, auto Handler>
LRESULT KeyDown(CCmdTarget& target, WPARAM wParam, LPARAM lParam) {
  static_assert(HandlerOf<T, Handler, void(UINT, UINT, UINT)>,
                "OnKeyDown must be void (UINT, UINT, UINT)");
  const auto packed = static_cast<std::uintptr_t>(lParam);
  (static_cast<T&>(target).*Handler)(static_cast<UINT>(wParam), LowWord(packed), HighWord(packed));
  return 0;
}

// The object bound to the window a focus message names; null for none.
CWnd* WndOfHandle(WPARAM wParam);

template <class T, auto Handler>
LRESULT Focus(CCmdTarget& target, WPARAM wParam, LPARAM) {
  static_assert(HandlerOf<T, Handler, void(CWnd*)>, "a focus handler must be void (CWnd*)");
  (static_cast<T&>(target).*Handler)(WndOfHandle(wParam));
  return 0;
}

template <class T, auto Handler>
LRESULT DropFiles(CCmdTarget& target, WPARAM wParam, LPARAM) {
  static_assert(HandlerOf<T, Handler, void(HDROP)>, "OnDropFiles must be void (HDROP)");
  (static_cast<T&>(target).*Handler)(reinterpret_cast<HDROP>(wParam));
  return 0;
}

template <class T, auto Handler>
LRESULT Message(CCmdTarget& target, WPARAM wParam, LPARAM lParam) {
  static_assert(HandlerOf<T, Handler, LRESULT(WPARAM, LPARAM)>,
                "an ON_MESSAGE handler must be LRESULT (WPARAM, LPARAM)");
  return (static_cast<T&>(target).*Handler)(wParam, lParam);
}

template <class T, auto Handler>
LRESULT QueryDragIcon(CCmdTarget& target, WPARAM, LPARAM) {
  static_assert(HandlerOf<T, Handler, HCURSOR()>, "OnQueryDragIcon must be HCURSOR ()");
  return reinterpret_cast<LRESULT>((static_cast<T&>(target).*Handler)());
}

}  // namespace platform::msgmap

#define DECLARE_MESSAGE_MAP()                       \
 protected:                                         \
  static const AFX_MSGMAP* GetThisMessageMap();     \
  const AFX_MSGMAP* GetMessageMap() const override; \
                                                    \
 private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                      \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                 \
    using ThisClass [[maybe_unused]] = theClass;                                    \
    using TheBaseClass = baseClass;                                                 \
    static const AFX_MSGMAP_ENTRY entries[] = {
#define END_MESSAGE_MAP()                                                    \
  { 0, 0, 0, nullptr }                                                       \
  }                                                                          \
  ;                                                                          \
  static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, entries}; \
  return &map;                                                               \
  }

#define ON_WM_PAINT() {WM_PAINT, 0, 0, &::platform::msgmap::Void<ThisClass, &ThisClass::OnPaint>},
#define ON_WM_QUERYDRAGICON() \
  {WM_QUERYDRAGICON, 0, 0,    \
   &::platform::msgmap::QueryDragIcon<ThisClass, &ThisClass::OnQueryDragIcon>},
#define ON_WM_SIZE() {WM_SIZE, 0, 0, &::platform::msgmap::Size<ThisClass, &ThisClass::OnSize>},
#define ON_WM_MOUSEMOVE() \
  {WM_MOUSEMOVE, 0, 0, &::platform::msgmap::Mouse<ThisClass, &ThisClass::OnMouseMove>},
#define ON_WM_LBUTTONDOWN() \
  {WM_LBUTTONDOWN, 0, 0, &::platform::msgmap::Mouse<ThisClass, &ThisClass::OnLButtonDown>},
#define ON_WM_LBUTTONUP() \
  {WM_LBUTTONUP, 0, 0, &::platform::msgmap::Mouse<ThisClass, &ThisClass::OnLButtonUp>},
#define ON_WM_TIMER() {WM_TIMER, 0, 0, &::platform::msgmap::Timer<ThisClass, &ThisClass::OnTimer>},
#define ON_WM_DESTROY() \
  {WM_DESTROY, 0, 0, &::platform::msgmap::Void<ThisClass, &ThisClass::OnDestroy>},
#define ON_WM_KEYDOWN() \
  {WM_KEYDOWN, 0, 0, &::platform::msgmap::KeyDown<ThisClass, &ThisClass::OnKeyDown>},
#define ON_WM_SETFOCUS() \
  {WM_SETFOCUS, 0, 0, &::platform::msgmap::Focus<ThisClass, &ThisClass::OnSetFocus>},
#define ON_WM_KILLFOCUS() \
  {WM_KILLFOCUS, 0, 0, &::platform::msgmap::Focus<ThisClass, &ThisClass::OnKillFocus>},
#define ON_WM_DROPFILES() \
  {WM_DROPFILES, 0, 0, &::platform::msgmap::DropFiles<ThisClass, &ThisClass::OnDropFiles>},
#define ON_MESSAGE(message, memberFxn) \
  {static_cast<UINT>(message), 0, 0, &::platform::msgmap::Message<ThisClass, memberFxn>},
#define ON_BN_CLICKED(id, memberFxn) \
  {WM_COMMAND, BN_CLICKED, static_cast<UINT>(id), &::platform::msgmap::Void<ThisClass, memberFxn>},
#define ON_CBN_SELCHANGE(id, memberFxn)              \
  {WM_COMMAND, CBN_SELCHANGE, static_cast<UINT>(id), \
   &::platform::msgmap::Void<ThisClass, memberFxn>},
#define ON_COMMAND(id, memberFxn) \
  {WM_COMMAND, 0, static_cast<UINT>(id), &::platform::msgmap::Void<ThisClass, memberFxn>},

// The root of every message map: an object that handlers can be routed to.
class CCmdTarget {
 public:
  CCmdTarget() = default;
  CCmdTarget(const CCmdTarget&) = delete;
  CCmdTarget& operator=(const CCmdTarget&) = delete;
  virtual ~CCmdTarget() = default;

  // Offers a message to the map chain; true with *result set when an entry
  // handled it, false when no entry matches.
  bool RouteMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
};

// ---------------------------------------------------------------------------
// Device contexts.

// A drawing context of one window. The HDC carries the painter of the paint in
// progress (CPaintDC) or none (CClientDC); the drawing layer draws with it.
class CDC {
 public:
  CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;
  virtual ~CDC();

  HDC GetSafeHdc() const;

  HDC m_hDC = nullptr;

 protected:
  std::unique_ptr<HDC__> m_owned;  // the context, when this object made it
};

// The context of the paint in progress of `wnd`; outside its WM_PAINT
// handler it has no painter and draws nothing.
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC() override;
};

// A context naming the client area of `wnd`, without a painter.
class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* wnd);
  ~CClientDC() override;
};

// ---------------------------------------------------------------------------
// Windows.

// A window: a dialog or one of its controls. m_hWnd is null until the window
// exists (or the control is bound) and again once it has been destroyed; the
// calls below do nothing and report failure (0, FALSE, null) on a window that
// does not exist.
class CWnd : public CCmdTarget {
 public:
  CWnd();
  ~CWnd() override;

  HWND GetSafeHwnd() const;
  void GetClientRect(RECT* rect) const;
  // Schedules a repaint of the rectangle (the whole client area when null).
  void InvalidateRect(const RECT* rect, BOOL erase = TRUE);

  // A repeating timer that delivers WM_TIMER with `id` every `elapse_ms`;
  // the same id again replaces it. Returns `id`, or 0 when no timer could be
  // made; a non-null `callback` is refused, as only message timers exist
  // here. KillTimer still finds a window's timers in WM_DESTROY, though none
  // delivers WM_TIMER from then on.
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse_ms, void* callback);
  BOOL KillTimer(UINT_PTR id);

  // A modal message box owned by this window; the window's paints and timers
  // go on while it is open. MB_OK, with no icon, MB_ICONERROR or
  // MB_ICONWARNING, returns IDOK once the box is closed. MB_YESNOCANCEL with
  // MB_ICONQUESTION is the question whether to save: its buttons read Save,
  // Discard and Cancel and answer IDYES, IDNO and IDCANCEL. Any other button
  // set returns 0.
  int MessageBox(const char* text, const char* caption = nullptr, UINT type = MB_OK);

  BOOL IsIconic() const;
  // Dispatches the message to this window at once and returns its result.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Queues the message for this window: it is dispatched once the event
  // loop runs again, and dropped if the window is destroyed first.
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

  // Moves a child window to (x, y) in its parent's client pixels, with that
  // size.
  void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);

  // Makes the window a target for files dragged onto it from the desktop
  // (only some of them: platform::SetDropPatterns); a drop sends
  // WM_DROPFILES.
  void DragAcceptFiles(BOOL bAccept = TRUE);

  // Returns whether the window was disabled before the call.
  BOOL EnableWindow(BOOL enable = TRUE);
  // SW_HIDE hides the window; SW_SHOW shows it, a dialog in front of the
  // others and active. Returns whether it was visible before the call.
  BOOL ShowWindow(int nCmdShow);

  // The window's text: a dialog's caption, a control's text (UTF-8).
  void SetWindowText(const char* lpszString);
  void GetWindowText(std::string& rString) const;

  HWND m_hWnd = nullptr;

 protected:
  // Offers the message to the message map, then to DefWindowProc.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The window system's own handling of a message.
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // DefWindowProc of the message being handled.
  LRESULT Default();

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnDropFiles(HDROP hDropInfo);

  DECLARE_MESSAGE_MAP()

  friend struct HWND__;

 private:
  struct Message {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
  };
  UINT_PTR StartTimer(UINT_PTR id, UINT elapse_ms, void* callback);

  Message m_current;  // the message WindowProc is handling, for Default()
};

// A push button, radio button, check box or group box bound to a dialog
// control. A click notification (BN_CLICKED) comes once for each click by
// the user, by any means, and for a check the user changes without a click.
class CButton : public CWnd {
 public:
  CButton();
  ~CButton() override;

  // BST_CHECKED or BST_UNCHECKED; sends no click notification.
  void SetCheck(int nCheck);
  int GetCheck() const;
};

// A drop-down list bound to a dialog control. It notifies CBN_SELCHANGE when
// the user chooses another item, never for the program's own calls.
class CComboBox : public CWnd {
 public:
  CComboBox();
  ~CComboBox() override;

  // Appends an item; its index, or CB_ERR. The first item is not selected.
  int AddString(const char* lpszString);
  // Selects an item; -1 or an index out of range clears the selection and
  // returns CB_ERR.
  int SetCurSel(int nSelect);
  // The selected item's index, CB_ERR when none is.
  int GetCurSel() const;
};

// A one-line text box bound to a dialog control. The user's typing notifies
// nobody; the program reads the text with GetWindowText.
class CEdit : public CWnd {
 public:
  CEdit();
  ~CEdit() override;
};

// A list of text lines bound to a dialog control. The user may select a line
// and scroll; nobody is notified.
class CListBox : public CWnd {
 public:
  CListBox();
  ~CListBox() override;

  // Appends a line (UTF-8); its index, or LB_ERR.
  int AddString(const char* lpszItem);
  // Removes line nIndex; the lines left, or LB_ERR for an index out of range.
  int DeleteString(UINT nIndex);
  void ResetContent();
  int GetCount() const;
  // Scrolls so that line nIndex is the first shown, or as near the top as
  // the list can scroll; LB_ERR for an index out of range.
  int SetTopIndex(int nIndex);
  // Line nIndex, empty for an index out of range.
  void GetText(int nIndex, std::string& rString) const;
};

// A horizontal slider (trackbar) bound to a dialog control. Each change of
// its position by the user (a drag, a key, a click beside the thumb, the
// accessible value set) sends the dialog WM_HSCROLL with TB_THUMBPOSITION
// and the new position in wParam and the control in lParam; the program's
// own calls notify nobody.
class CSliderCtrl : public CWnd {
 public:
  CSliderCtrl();
  ~CSliderCtrl() override;

  void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE);
  int GetRangeMax() const;
  // A position out of the range is taken to its nearest end.
  void SetPos(int nPos);
  int GetPos() const;
  // How far Page Up and Page Down move it.
  int SetPageSize(int nSize);
};

// ---------------------------------------------------------------------------
// Dropped files.

// With iFile 0xFFFFFFFF: the number of files in the drop. Otherwise file
// iFile's path (the file system's bytes) copied into lpszFile, cut to cch - 1
// characters and zero-terminated; returns the characters copied, or the
// path's length when lpszFile is null; 0 for an index out of range.
UINT DragQueryFile(HDROP hDrop, UINT iFile, char* lpszFile, UINT cch);
// Releases the drop; the handle is invalid afterwards.
void DragFinish(HDROP hDrop);

// ---------------------------------------------------------------------------
// Control binding.

class CDataExchange {
 public:
  explicit CDataExchange(CWnd* dlgWnd);

  CWnd* m_pDlgWnd;
};

// Binds `control` to the dialog's control `nIDC`. A missing control is a
// fault in the dialog template: it throws std::logic_error.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& control);

// Modal dialogs built from the module's dialog templates. Holds no Qt.
#pragma once

#include <memory>

#include "platform/wnd.h"

namespace platform {
class DialogWindow;
struct DialogAccess;
}  // namespace platform

// A dialog built from template `nIDTemplate`. DoModal creates the window and
// its controls, calls OnInitDialog, runs a nested event loop until EndDialog
// and destroys the window (WM_DESTROY first) before it returns.
class CDialog : public CWnd {
 public:
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  // The code given to EndDialog; -1 when the window could not be created
  // (no such template registered).
  virtual INT_PTR DoModal();
  // A modeless dialog: creates the window from template `nIDTemplate` with
  // its controls, calls OnInitDialog and shows it (when the template is
  // WS_VISIBLE), and returns at once; the dialog's messages come from the
  // program's event loop until DestroyWindow. FALSE when the template is
  // not registered or the window exists. A modeless dialog overrides OnOK
  // and OnCancel, which would end a modal loop it does not have.
  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  // WM_DESTROY, then the window and its controls go; not from a handler of
  // the dialog itself. A window made with a parent must go before it.
  BOOL DestroyWindow();
  // Ends the modal loop with `nResult`; the window is destroyed by DoModal.
  void EndDialog(int nResult);

 protected:
  // Called once the window and its controls exist; the base binds the
  // controls (DoDataExchange). TRUE gives the keyboard focus to the first
  // control with a tab stop.
  virtual BOOL OnInitDialog();
  virtual void DoDataExchange(CDataExchange* pDX);
  // The OK and Cancel commands (Return, Escape, the close box): EndDialog.
  virtual void OnOK();
  virtual void OnCancel();

  // WM_CLOSE becomes the IDCANCEL command.
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  DECLARE_MESSAGE_MAP()

 private:
  friend struct platform::DialogAccess;

  UINT m_nIDTemplate;
  CWnd* m_pParentWnd;
  int m_nModalResult = -1;
  std::unique_ptr<platform::DialogWindow> m_window;  // while the window exists
};

class CDialogEx : public CDialog {
 public:
  explicit CDialogEx(UINT nIDTemplate, CWnd* pParent = nullptr);
  ~CDialogEx() override;

  DECLARE_MESSAGE_MAP()
};

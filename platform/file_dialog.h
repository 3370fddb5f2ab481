// The file open and save dialogs. Holds no Qt.
#pragma once

#include "platform/wnd.h"

class CFileDialog {
 public:
  // `lpszFilter` is in the framework's form, display texts and patterns each
  // followed by '|': "Maze files (*.maze)|*.maze|All files (*.*)|*.*|".
  // `lpszDefExt` (period optional) is appended to a typed name without one.
  // Flags used: OFN_FILEMUSTEXIST (open), OFN_OVERWRITEPROMPT (save).
  CFileDialog(BOOL bOpenFileDialog, const char* lpszDefExt = nullptr,
              const char* lpszFileName = nullptr, DWORD dwFlags = 0,
              const char* lpszFilter = nullptr, CWnd* pParentWnd = nullptr);
  CFileDialog(const CFileDialog&) = delete;
  CFileDialog& operator=(const CFileDialog&) = delete;
  virtual ~CFileDialog();

  // Modal; IDOK when a file was chosen, IDCANCEL otherwise.
  virtual INT_PTR DoModal();
  // The chosen file's full path in the file system's own bytes; empty before
  // a successful DoModal.
  CString GetPathName() const;

 private:
  BOOL m_bOpenFileDialog;
  CString m_defExt;
  CString m_fileName;
  DWORD m_dwFlags;
  CString m_filter;
  CWnd* m_pParentWnd;
  CString m_pathName;
};

// File open and save dialogs on QFileDialog.
#include "platform/file_dialog.h"

#include <QFile>
#include <QFileDialog>
#include <QStringList>

#include "platform/private/file_filters.h"
#include "platform/private/window.h"

namespace platform {

// Rewrites the framework's pairs as Qt name filters, in the same order. "Maze files
// (*.maze)|*.maze|All files (*.*)|*.*|" splits into five parts, the last empty, and gives "Maze
// files (*.maze)" and "All files (*)". Null gives an empty list.
std::vector<std::string> NameFiltersOf(const char* framework_filter) {
  std::vector<std::string> filters;
  if (framework_filter == nullptr) return filters;
  const QStringList parts = QString::fromUtf8(framework_filter).split(u'|');
  // Display text and patterns come in pairs; an unpaired tail is the final '|'.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString text = parts[i].trimmed();
    // An empty display text ends the list, so pairs after it are not read.
    if (text.isEmpty()) break;
    QStringList patterns;
    for (const QString& pattern : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
      const QString trimmed = pattern.trimmed();
      // Qt matches "*.*" literally, which would hide names without a period; "*" takes every name.
      patterns << (trimmed == QLatin1String("*.*") ? QStringLiteral("*") : trimmed);
    }
    if (patterns.isEmpty()) continue;
    // Qt reads the patterns from the last parentheses of a filter.
    if (const qsizetype open = text.lastIndexOf(u'('); open > 0 && text.endsWith(u')')) {
      // The patterns are appended in parentheses below, so the text's own are dropped or they
      // would show twice. A text that is nothing but parentheses (`open` is 0) stays, as cutting
      // it would leave no name.
      text = text.left(open).trimmed();
    }
    filters.push_back((text + QStringLiteral(" (") + patterns.join(u' ') + u')').toStdString());
  }
  return filters;
}

}  // namespace platform

// Null strings are stored as empty ones, which DoModal takes as not given. The parent is only
// pointed to, so it must still exist when DoModal runs.
CFileDialog::CFileDialog(BOOL bOpenFileDialog, const char* lpszDefExt, const char* lpszFileName,
                         DWORD dwFlags, const char* lpszFilter, CWnd* pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog),
      m_defExt(lpszDefExt != nullptr ? lpszDefExt : ""),
      m_fileName(lpszFileName != nullptr ? lpszFileName : ""),
      m_dwFlags(dwFlags),
      m_filter(lpszFilter != nullptr ? lpszFilter : ""),
      m_pParentWnd(pParentWnd) {}

CFileDialog::~CFileDialog() = default;

// Builds a new QFileDialog from the stored settings on each call, so one object can be shown
// repeatedly.
INT_PTR CFileDialog::DoModal() {
  QWidget* parent = m_pParentWnd != nullptr && m_pParentWnd->GetSafeHwnd() != nullptr
                        ? m_pParentWnd->GetSafeHwnd()->widget.data()
                        : nullptr;
  QFileDialog dialog(parent);
  dialog.setWindowModality(Qt::ApplicationModal);
  if (m_bOpenFileDialog != FALSE) {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode((m_dwFlags & OFN_FILEMUSTEXIST) != 0 ? QFileDialog::ExistingFile
                                                            : QFileDialog::AnyFile);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt's option is the reverse of the flag: without OFN_OVERWRITEPROMPT the question is turned
    // off.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, (m_dwFlags & OFN_OVERWRITEPROMPT) == 0);
  }
  QString suffix = QString::fromUtf8(m_defExt);
  if (suffix.startsWith(u'.')) suffix.remove(0, 1);
  dialog.setDefaultSuffix(suffix);
  QStringList filters;
  for (const std::string& filter : platform::NameFiltersOf(m_filter.c_str()))
    filters << QString::fromStdString(filter);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  if (!m_fileName.empty()) dialog.selectFile(QString::fromUtf8(m_fileName));

  // Cleared before the dialog runs, so a cancel after an earlier success does not leave the old
  // path behind.
  m_pathName.clear();
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return IDCANCEL;
  // The file system's own bytes, so the name opens the file whatever its characters.
  m_pathName = QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
  return IDOK;
}

CString CFileDialog::GetPathName() const { return m_pathName; }

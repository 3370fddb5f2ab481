// The minimised main dialog: its paint shows the program icon centred on
// the erased background and makes no drawing call of the board.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/kestrune_dlg.h"
#include "app/resource.h"
#include "platform/icons.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/drawing.h"
#include "platform/testing/input.h"
#include "platform/testing/inspect.h"

namespace {

namespace seam = platform::seams;
using Kind = seam::DrawingKind;

// The main dialog, with the WM_ICONERASEBKGND messages it gets kept.
class CIconicDlg : public CKestruneDlg {
 public:
  std::vector<WPARAM> iconErases;  // their context handles

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_ICONERASEBKGND) iconErases.push_back(wParam);
    return CKestruneDlg::WindowProc(message, wParam, lParam);
  }
};

// A dialog of the main dialog's template whose paint draws only the program
// icon at (x, y): what the minimised dialog must show there.
class CIconDlg : public CDialogEx {
 public:
  CIconDlg() : CDialogEx(IDD_KESTRUNE_DIALOG) {}

  HICON icon = LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME));
  int x = 0;
  int y = 0;

 protected:
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    DrawIcon(dc.GetSafeHdc(), x, y, icon);
  }

  DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(CIconDlg, CDialogEx)
  ON_WM_PAINT()
END_MESSAGE_MAP()
// clang-format on

int DrawingObjectsCreated() {
  return seam::CreationCount(Kind::Factory) + seam::CreationCount(Kind::DCRenderTarget) +
         seam::CreationCount(Kind::BitmapRenderTarget) + seam::CreationCount(Kind::SolidColorBrush);
}

TEST(MinimisedWindow, AnIconicWindowShowsTheIconCentredAndDrawsNoBoard) {
  CIconicDlg dlg;
  seam::ScopedDialog shown(dlg);
  seam::ResizeClient(dlg, 401, 200);
  seam::SetIconic(dlg, true);
  seam::ResetDrawing();
  dlg.iconErases.clear();

  const seam::Image image = seam::GrabClient(dlg);
  ASSERT_EQ(dlg.iconErases.size(), 1u);
  EXPECT_NE(dlg.iconErases[0], 0u);
  EXPECT_EQ(seam::CreationCount(Kind::Bitmap), 0) << "no drawing call was made";
  EXPECT_EQ(DrawingObjectsCreated(), 0);

  // The 32-pixel icon at ((401 - 32 + 1) / 2, (200 - 32 + 1) / 2) = (185,
  // 84), right of the strip's controls, and the background around it.
  ASSERT_EQ(GetSystemMetrics(SM_CXICON), 32);
  CIconDlg reference;
  reference.x = 185;
  reference.y = 84;
  seam::ScopedDialog referenceShown(reference);
  seam::ResizeClient(reference, 401, 200);
  const seam::Image expected = seam::GrabClient(reference);
  ASSERT_NE(reference.icon, nullptr);
  // Compared with a one-pixel margin; most of the square is the icon's.
  int mismatches = 0;
  int iconPixels = 0;
  for (int y = 84 - 1; y <= 84 + 32; ++y) {
    for (int x = 185 - 1; x <= 185 + 32; ++x) {
      mismatches += image.Pixel(x, y) != expected.Pixel(x, y) ? 1 : 0;
      iconPixels += expected.Pixel(x, y) != expected.Pixel(184, 83) ? 1 : 0;
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(iconPixels, 32 * 32 / 2);
  seam::SetIconic(dlg, false);
}

}  // namespace

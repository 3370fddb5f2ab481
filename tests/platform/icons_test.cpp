// Icon resources: loading, the system icon size and drawing on a paint.
#include "platform/icons.h"

#include <gtest/gtest.h>
#include <QIcon>
#include <QImage>

#include <chrono>

#include "platform/private/icon.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/inspect.h"
#include "probe_dialog.h"

namespace {

using namespace std::chrono_literals;

// The second load must give the same handle, not just an equal picture. An unknown number, a null
// module and a resource given by name each yield null.
TEST(Icons, LoadIconWFindsTheModulesIconGroupOnly) {
  HICON icon = LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(probe::IDI_PROBE));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(probe::IDI_PROBE)), icon)
      << "icons are shared";
  EXPECT_EQ(LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(999)), nullptr);
  EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(probe::IDI_PROBE)), nullptr);
  EXPECT_EQ(LoadIconW(AfxGetResourceHandle(), L"IDI_PROBE"), nullptr)
      << "only numbered resources exist";
}

TEST(Icons, SystemIconSizeIs32) {
  EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
  EXPECT_EQ(GetSystemMetrics(SM_CYICON), 32);
  // An index that is not supported answers 0.
  EXPECT_EQ(GetSystemMetrics(0), 0);
}

TEST(Icons, DrawIconPaintsAtSystemSizeOnThePaintInProgress) {
  probe::CProbeDlg dlg;
  dlg.icon = LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(probe::IDI_PROBE));
  // With its corner at (300, 100) the icon covers x 300 to 331 and y 100 to 131. The test samples
  // both ends of that diagonal, then one pixel beyond the right edge and one before the left.
  dlg.icon_x = 300;
  dlg.icon_y = 100;
  platform::seams::ScopedDialog shown(dlg);
  const platform::seams::Image image = platform::seams::GrabClient(dlg);
  // OnPaint sets this flag, so it is read after the client area has been grabbed.
  EXPECT_TRUE(dlg.drew_icon);
  constexpr std::uint32_t kRed = 0xFFFF0000u;
  EXPECT_EQ(image.Pixel(300, 100), kRed);
  EXPECT_EQ(image.Pixel(331, 131), kRed) << "the 16-pixel image is drawn 32 pixels square";
  EXPECT_NE(image.Pixel(332, 115), kRed);
  EXPECT_NE(image.Pixel(299, 115), kRed);

  // This DC is made outside a paint, so DrawIcon has to refuse it, as it refuses a null handle.
  CClientDC client(&dlg);
  EXPECT_EQ(DrawIcon(client.GetSafeHdc(), 0, 0, dlg.icon), FALSE) << "a client DC has no painter";
  EXPECT_EQ(DrawIcon(nullptr, 0, 0, dlg.icon), FALSE);
}

// The deepest image of a size is drawn, whatever the order of the directory
// and whether the depth stands in the directory or only in the image.
TEST(Icons, EachSizeIsDrawnFromItsDeepestImage) {
  HICON icon = LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(probe::IDI_DEPTHS));
  ASSERT_NE(icon, nullptr);
  const QIcon& qicon = platform::IconOf(icon);
  // The middle pixel tells the depths apart: an image chosen from a lower depth would not show
  // kDeepColour.
  for (const int side : {16, 32, 48}) {
    const QImage image = qicon.pixmap(QSize(side, side)).toImage();
    ASSERT_EQ(image.size(), QSize(side, side));
    EXPECT_EQ(image.pixel(side / 2, side / 2), probe::kDeepColour) << side << " pixels";
  }
  // The list is compared with its order, 32, 16, 48. A size added once for every depth would
  // appear more than once.
  EXPECT_EQ(qicon.availableSizes(), QList<QSize>({QSize(32, 32), QSize(16, 16), QSize(48, 48)}))
      << "each size once";

  probe::CProbeDlg dlg;
  dlg.icon = icon;
  platform::seams::ScopedDialog shown(dlg);
  const platform::seams::Image drawn = platform::seams::GrabClient(dlg);
  ASSERT_TRUE(dlg.drew_icon);
  // The icon stands at the default position (0, 0), so (16, 16) is its middle.
  EXPECT_EQ(drawn.Pixel(16, 16), probe::kDeepColour) << "DrawIcon draws the 32-bit 32 x 32 image";
}

}  // namespace

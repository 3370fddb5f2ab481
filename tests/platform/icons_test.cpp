// Icon resources: loading, the system icon size and drawing on a paint.
#include "platform/icons.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/testing/dialogs.h"
#include "platform/testing/inspect.h"
#include "probe_dialog.h"

namespace {

using namespace std::chrono_literals;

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
  EXPECT_EQ(GetSystemMetrics(0), 0);
}

TEST(Icons, DrawIconPaintsAtSystemSizeOnThePaintInProgress) {
  probe::CProbeDlg dlg;
  dlg.icon = LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(probe::IDI_PROBE));
  dlg.icon_x = 300;
  dlg.icon_y = 100;
  platform::seams::ScopedDialog shown(dlg);
  const platform::seams::Image image = platform::seams::GrabClient(dlg);
  EXPECT_TRUE(dlg.drew_icon);
  constexpr std::uint32_t kRed = 0xFFFF0000u;
  EXPECT_EQ(image.Pixel(300, 100), kRed);
  EXPECT_EQ(image.Pixel(331, 131), kRed) << "the 16-pixel image is drawn 32 pixels square";
  EXPECT_NE(image.Pixel(332, 115), kRed);
  EXPECT_NE(image.Pixel(299, 115), kRed);

  CClientDC client(&dlg);
  EXPECT_EQ(DrawIcon(client.GetSafeHdc(), 0, 0, dlg.icon), FALSE) << "a client DC has no painter";
  EXPECT_EQ(DrawIcon(nullptr, 0, 0, dlg.icon), FALSE);
}

}  // namespace

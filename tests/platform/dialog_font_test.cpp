// The stand-in for the shell dialog font: the stretch that makes it no wider
// than the font the templates were laid out for, found with few font loads.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>

#include "platform/private/window.h"

namespace {

// The search the guess must agree with: every stretch from the top down.
int StretchFromTheTop(QFont font, int widest) {
  int stretch = QFont::Unstretched;
  for (; stretch > QFont::ExtraCondensed; --stretch) {
    font.setStretch(stretch);
    if (platform::BaseUnitsOf(font).x <= widest) break;
  }
  return stretch;
}

TEST(DialogFont, TheFittingStretchIsTheFirstFromTheTopThatFits) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  for (const int points : {8, 9, 12}) {
    font.setPointSize(points);
    font.setStretch(QFont::Unstretched);
    const int natural = platform::BaseUnitsOf(font).x;
    // Wide enough already, a little too wide, far too wide: none fits then.
    for (const int widest : {natural, natural - 1, natural - 2, 1}) {
      EXPECT_EQ(platform::FittingStretch(font, widest), StretchFromTheTop(font, widest))
          << points << " points, at most " << widest << " pixels";
    }
  }
}

}  // namespace

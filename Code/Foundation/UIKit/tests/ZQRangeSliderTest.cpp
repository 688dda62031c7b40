// The range slider: knob frames, which knob a press moves, drag rules, snapping and what it reports.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "Foundation/UIKit/RangeSlider/ZQRangeSlider.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "UIKitTestApp.h"

namespace G = ZQRangeSliderGeometry;

TEST(ZQRangeSliderGeometry, KnobFramesClampAndSitAboveTheBottomEdge) {
  const QSizeF bounds(200, 20);
  struct Case {
    double fraction;
    double startX, endX;
  } cases[] = {{0, 0.5, 0.5}, {0.5, 92.5, 92.5}, {1, 183.5, 183.5}, {0.02, 0.5, 0.5}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(G::startKnobFrame(bounds, 6, c.fraction).x(), c.startX) << c.fraction;
    EXPECT_DOUBLE_EQ(G::endKnobFrame(bounds, 6, c.fraction).x(), c.endX) << c.fraction;
  }
  // Measured from the bottom: y 3.5, height 14, in a control 20 high -> top at 2.5.
  EXPECT_EQ(G::startKnobFrame(bounds, 6, 0), QRectF(0.5, 2.5, 16, 14));
  // A bar height of 0 stands for the control's height minus 4 in the knob geometry.
  EXPECT_EQ(G::startKnobFrame(bounds, 0, 0), QRectF(0.5, 20 - 8.5 - 4, 16, 4));
}

TEST(ZQRangeSliderGeometry, SnappingRoundsHalvesAwayFromZero) {
  struct Case {
    double x;
    double expected;
  } cases[] = {{0.3 * 200, 0.25}, {0.375 * 200, 0.5}, {-40, 0}, {260, 1}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(G::fraction(c.x, 200, true, 0, 4), c.expected) << c.x;
  EXPECT_DOUBLE_EQ(G::fraction(60, 200, true, 2, 2), 0.3);  // no range: no snapping
}

class ZQRangeSliderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uikitTestApp();
    slider.resize(200, 20);
    slider.show();
    slider.onControlChanged = [this](ZQRangeSlider*, bool startChanged) { reports.push_back(startChanged); };
  }
  void press(double x) { sendMouse(&slider, QEvent::MouseButtonPress, QPointF(x, 10), Qt::LeftButton, Qt::LeftButton); }
  void drag(double x) { sendMouse(&slider, QEvent::MouseMove, QPointF(x, 10), Qt::NoButton, Qt::LeftButton); }
  void release(double x) { sendMouse(&slider, QEvent::MouseButtonRelease, QPointF(x, 10), Qt::LeftButton, Qt::NoButton); }

  ZQRangeSlider slider;
  std::vector<bool> reports;
};

TEST_F(ZQRangeSliderTest, KnobsTogetherPressMovesStartAndPushesEnd) {
  slider.setSelection({0.5, 0.5});
  press(100);
  EXPECT_EQ(slider.currentSliderDragging(), DraggedSlider::start);
  drag(150);
  EXPECT_EQ(slider.selection(), (SelectionRange{0.75, 0.75}));
  EXPECT_FALSE(slider.isStartChanged);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_FALSE(reports[0]);
  release(150);
  EXPECT_FALSE(slider.isDown);
  EXPECT_FALSE(slider.currentSliderDragging().has_value());
}

TEST_F(ZQRangeSliderTest, BarPressMidwayMovesTheEndKnobThere) {
  slider.setSelection({0.2, 0.8});
  const double mid = (slider.startKnobFrame().center().x() + slider.endKnobFrame().center().x()) / 2;
  press(mid);
  EXPECT_EQ(slider.currentSliderDragging(), DraggedSlider::end);
  EXPECT_DOUBLE_EQ(slider.selection().end, mid / 200);
  EXPECT_DOUBLE_EQ(slider.selection().start, 0.2);
}

TEST_F(ZQRangeSliderTest, BarPressWithoutBarClicksChoosesNothing) {
  slider.allowClicksOnBarToMoveSliders = false;
  slider.setSelection({0.5, 0.8});
  press(20);
  EXPECT_FALSE(slider.currentSliderDragging().has_value());
  drag(60);
  EXPECT_EQ(slider.selection(), (SelectionRange{0.5, 0.8}));
  EXPECT_TRUE(reports.empty());
}

TEST_F(ZQRangeSliderTest, DisabledIgnoresPresses) {
  slider.enabled = false;
  press(100);
  drag(150);
  EXPECT_FALSE(slider.isDown);
  EXPECT_EQ(slider.selection(), (SelectionRange{0, 1}));
}

TEST_F(ZQRangeSliderTest, DragsClampAtBothEnds) {
  slider.setSelection({0.4, 0.6});
  press(slider.endKnobFrame().center().x());
  drag(500);
  EXPECT_DOUBLE_EQ(slider.selection().end, 1);
  drag(-50);
  EXPECT_EQ(slider.selection(), (SelectionRange{0, 0}));
}

TEST_F(ZQRangeSliderTest, SnappedValuesLengthAndQuietRepeats) {
  slider.maxValue = 4;
  slider.snapsToIntegers = true;
  slider.setSelection({0.25, 0.75});
  EXPECT_DOUBLE_EQ(slider.start(), 1);
  EXPECT_DOUBLE_EQ(slider.end(), 3);
  EXPECT_DOUBLE_EQ(slider.length(), 3);
  slider.inclusiveLengthForSnapTo = false;
  EXPECT_DOUBLE_EQ(slider.length(), 2);

  QSignalSpy starts(&slider, &ZQRangeSlider::startChanged);
  QSignalSpy ends(&slider, &ZQRangeSlider::endChanged);
  QSignalSpy lengths(&slider, &ZQRangeSlider::lengthChanged);
  press(slider.endKnobFrame().center().x());
  drag(0.77 * 200);  // still the same step
  EXPECT_EQ(ends.count(), 0);
  EXPECT_TRUE(reports.empty());
  drag(0.95 * 200);
  EXPECT_EQ(starts.count(), 0);
  EXPECT_EQ(ends.count(), 1);
  EXPECT_EQ(lengths.count(), 1);
  EXPECT_DOUBLE_EQ(slider.end(), 4);
}

TEST_F(ZQRangeSliderTest, KnobColoursShowWhichMovedLast) {
  const QColor blue = ZQUIKitStyle::colorFromHex("#227DFF");
  EXPECT_EQ(slider.startKnobColor(), QColor(Qt::white));
  EXPECT_EQ(slider.endKnobColor(), blue);
  slider.setSelection({0.2, 0.5});
  press(slider.endKnobFrame().center().x());
  drag(150);
  EXPECT_EQ(slider.startKnobColor(), blue);
  EXPECT_EQ(slider.endKnobColor(), QColor(Qt::white));
  const QImage img = renderOf(slider);
  EXPECT_EQ(img.pixelColor(slider.endKnobFrame().center().toPoint()), QColor(Qt::white));
  EXPECT_EQ(img.pixelColor(slider.startKnobFrame().center().toPoint()), blue);
}

TEST_F(ZQRangeSliderTest, EmptySelectionDrawsNoSelectedPart) {
  slider.setSliderColor(Qt::red);
  slider.setSelection({0.5, 0.5});
  EXPECT_EQ(G::selectedRect(slider.size(), slider.barHeight, slider.selection()).width(), 0);
  const QImage img = renderOf(slider);
  int red = 0;
  for (int x = 0; x < img.width(); ++x)
    if (img.pixelColor(x, 10).red() > 200 && img.pixelColor(x, 10).green() < 50) ++red;
  EXPECT_EQ(red, 0);
  slider.setSelection({0.1, 0.3});
  EXPECT_EQ(renderOf(slider).pixelColor(40, 10), QColor(Qt::red));
}

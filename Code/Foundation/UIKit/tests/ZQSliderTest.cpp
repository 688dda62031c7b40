// The flat slider: bar and knob geometry, pressed colours, and what a press tells the action.
#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>
#include <vector>

#include "Foundation/UIKit/Slider/ZQSlider.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "UIKitTestApp.h"

TEST(ZQSliderCell, ColouredPartAndKnobPlacement) {
  ZQSliderCell cell;
  const QRectF bar = cell.barRect(QSizeF(200, 20));
  ASSERT_EQ(bar.x(), 2);
  struct Case {
    double value;
    double coloredWidth;
    double knobLeft;
  } cases[] = {{0, 0, 2}, {100, 185, 187}, {50, 92.5, 94.5}};
  for (const auto& c : cases) {
    const QRectF active = cell.coloredRect(bar, 200, c.value, 0, 100);
    EXPECT_DOUBLE_EQ(active.width(), c.coloredWidth) << c.value;
    const QRectF knob = cell.knobRect(active);
    EXPECT_DOUBLE_EQ(knob.left(), c.knobLeft) << c.value;
    EXPECT_DOUBLE_EQ(knob.width(), 11);
    EXPECT_DOUBLE_EQ(knob.center().y(), bar.center().y());
  }
  EXPECT_EQ(cell.ringRect(QRectF(10, 10, 11, 11)), QRectF(9, 9, 13, 13));
}

TEST(ZQSliderCell, DefaultsAndNoKnobBeforeTheBar) {
  ZQSliderCell cell;
  EXPECT_EQ(*cell.activeColor, QColor::fromRgba(0xFF227DFE));
  EXPECT_EQ(*cell.hightLightKnobColor, QColor::fromRgba(0xFFCECECE));
  EXPECT_EQ(*cell.barHeight, 3);
  EXPECT_EQ(*cell.withBorder, true);
  QImage img(50, 20, QImage::Format_ARGB32);
  img.fill(Qt::black);
  QPainter p(&img);
  cell.drawKnob(p, false);
  p.end();
  EXPECT_FALSE(cell.activeRect.has_value());
  EXPECT_EQ(img.pixelColor(6, 10), QColor(Qt::black));
}

class ZQSliderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uikitTestApp();
    slider.setRange(0, 100);
    slider.resize(200, 20);
    slider.show();
    QObject::connect(&slider, &ZQSlider::action, [this](ZQSlider* s) {
      seen.push_back({s->hasDragged, s->fixValue, s->doubleValue()});
    });
  }
  struct Seen {
    bool hasDragged;
    std::optional<double> fixValue;
    double value;
  };
  ZQSlider slider;
  std::vector<Seen> seen;
};

TEST_F(ZQSliderTest, ClickWithoutDragIsAClick) {
  const QPointF at(2 + 5.5 + 185 * 0.5, 10);  // knob centre at value 50
  sendMouse(&slider, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  sendMouse(&slider, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].value, 50);
  // While the mouse-up action is handled, the press is a click at the recorded value.
  EXPECT_FALSE(seen[1].hasDragged);
  ASSERT_TRUE(seen[1].fixValue.has_value());
  EXPECT_EQ(*seen[1].fixValue, 50);
  EXPECT_FALSE(slider.hasDragged);
  EXPECT_FALSE(slider.fixValue.has_value());
}

TEST_F(ZQSliderTest, DragIsFlaggedFromTheFirstDragUntilRelease) {
  sendMouse(&slider, QEvent::MouseButtonPress, QPointF(50, 10), Qt::LeftButton, Qt::LeftButton);
  sendMouse(&slider, QEvent::MouseMove, QPointF(80, 10), Qt::NoButton, Qt::LeftButton);
  EXPECT_TRUE(slider.hasDragged);
  sendMouse(&slider, QEvent::MouseMove, QPointF(300, 10), Qt::NoButton, Qt::LeftButton);
  sendMouse(&slider, QEvent::MouseButtonRelease, QPointF(300, 10), Qt::LeftButton, Qt::NoButton);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_TRUE(seen[2].hasDragged);
  EXPECT_TRUE(seen[3].hasDragged);
  EXPECT_EQ(seen[3].value, 100);  // beyond the end clamps to the maximum
  EXPECT_FALSE(slider.hasDragged);
  EXPECT_FALSE(slider.fixValue.has_value());
}

TEST_F(ZQSliderTest, PressedKnobTakesThePressedColours) {
  slider.setValue(0);
  slider.cell().withBorder = false;
  const QPoint knobCentre(2 + 5, 10);
  EXPECT_EQ(renderOf(slider).pixelColor(knobCentre), QColor(Qt::white));
  sendMouse(&slider, QEvent::MouseButtonPress, QPointF(knobCentre), Qt::LeftButton, Qt::LeftButton);
  EXPECT_TRUE(slider.isHighlighted());
  EXPECT_EQ(renderOf(slider).pixelColor(knobCentre), QColor::fromRgba(0xFFCECECE));
  sendMouse(&slider, QEvent::MouseButtonRelease, QPointF(knobCentre), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(renderOf(slider).pixelColor(knobCentre), QColor(Qt::white));
  EXPECT_DOUBLE_EQ(slider.cell().knobX, 2);
}

TEST_F(ZQSliderTest, RingIsDrawnOnlyWithBorder) {
  slider.setValue(0);
  slider.cell().knobBorderWidth = 3;  // wide enough to see one ring pixel clearly
  slider.cell().knobBorderColor = QColor(Qt::red);
  const QPoint ringPixel(2 + 5, 10 - 5 - 2);  // above the knob, inside the ring
  EXPECT_EQ(renderOf(slider).pixelColor(ringPixel), QColor(Qt::red));
  slider.cell().withBorder = false;
  EXPECT_NE(renderOf(slider).pixelColor(ringPixel), QColor(Qt::red));
}

TEST_F(ZQSliderTest, ArrowKeysMoveAndSendTheAction) {
  slider.setValue(10);
  QTest::keyClick(&slider, Qt::Key_Right);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(slider.value(), 11);
  EXPECT_FALSE(slider.fixValue.has_value());
}

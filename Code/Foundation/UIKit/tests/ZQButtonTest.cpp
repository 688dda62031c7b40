// The button: title colour and image per state, the gated action, paddings and the drawing cell.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "Foundation/UIKit/Button/ZQButton.h"
#include "UIKitTestApp.h"

namespace {

class Receiver : public QObject {
 public:
  int hits = 0;
  ZQButton* lastSender = nullptr;
  void onClick(ZQButton* sender) {
    ++hits;
    lastSender = sender;
  }
};

bool contains(const QImage& img, const QColor& c) {
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixelColor(x, y) == c) return true;
  return false;
}

class ZQButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uikitTestApp();
    button.resize(120, 30);
    button.setTitle("Play");
  }
  ZQButton button;
  Receiver receiver;
};

}  // namespace

TEST_F(ZQButtonTest, TitleColourFollowsState) {
  const QColor red(Qt::red), green(Qt::green), white(Qt::white);
  struct Case {
    const char* name;
    std::map<int, QColor> colors;
    int state;
    QColor expected;
  } cases[] = {
      {"only on, shown off", {{1, red}}, 0, red},
      {"only on, shown on", {{1, red}}, 1, red},
      {"only off, shown on", {{0, green}}, 1, white},
      {"only off, shown off", {{0, green}}, 0, green},
      {"both, off", {{0, green}, {1, red}}, 0, green},
      {"both, on", {{0, green}, {1, red}}, 1, red},
      {"none", {}, 1, white},
  };
  for (const auto& c : cases) {
    ZQButton b;
    for (const auto& [state, color] : c.colors) b.setColor(color, state);
    b.setState(c.state);
    EXPECT_EQ(b.currentTitleColor(), c.expected) << c.name;
  }
}

TEST_F(ZQButtonTest, NewButtonIsOnAndDrawsItsTitleInTheStateColour) {
  EXPECT_EQ(button.state(), ZQButton::kStateOn);
  button.setColor(Qt::red, ZQButton::kStateOn);
  EXPECT_TRUE(contains(renderOf(button), QColor(Qt::red)));
  button.setColor(Qt::green, ZQButton::kStateOff);
  button.setState(ZQButton::kStateOff);
  const QImage off = renderOf(button);
  EXPECT_TRUE(contains(off, QColor(Qt::green)));
  EXPECT_FALSE(contains(off, QColor(Qt::red)));
}

TEST_F(ZQButtonTest, UnknownStateColourIsDropped) {
  button.setColor(Qt::red, 7);
  EXPECT_EQ(button.currentTitleColor(), QColor(Qt::white));
  EXPECT_FALSE(button.usesCell());
}

TEST_F(ZQButtonTest, ImageSwapsWithState) {
  QImage on(8, 8, QImage::Format_ARGB32), off(8, 8, QImage::Format_ARGB32);
  on.fill(Qt::red);
  off.fill(Qt::blue);
  button.setImage(on, 1);
  button.setImage(off, 0);
  EXPECT_EQ(button.currentImage(), on);
  button.setState(0);
  EXPECT_EQ(button.currentImage(), off);
  EXPECT_TRUE(contains(renderOf(button), QColor(Qt::blue)));

  ZQButton onlyOn;
  onlyOn.setImage(on, 1);
  onlyOn.setState(0);
  EXPECT_TRUE(onlyOn.currentImage().isNull());
}

TEST_F(ZQButtonTest, OwnEnabledFlagGatesTheActionButNotTheLook) {
  button.addTarget(&receiver, &Receiver::onClick);
  button.show();
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(receiver.hits, 1);
  EXPECT_EQ(receiver.lastSender, &button);

  const QImage before = renderOf(button);
  button.setEnabled(false);
  EXPECT_EQ(renderOf(button), before);
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(receiver.hits, 1);

  button.setEnabled(true);
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(receiver.hits, 2);
}

TEST_F(ZQButtonTest, AddTargetWithoutTargetKeepsEarlierConnections) {
  QSignalSpy clicks(&button, &QAbstractButton::clicked);
  button.addTarget(nullptr, ZQButton::Action([](ZQButton*) { FAIL() << "no target, no action"; }));
  button.show();
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 1);
}

TEST_F(ZQButtonTest, ActionStopsWhenTargetIsFreed) {
  auto* target = new Receiver;
  button.addTarget(target, &Receiver::onClick);
  delete target;
  button.show();
  QTest::mouseClick(&button, Qt::LeftButton);  // must not touch the freed target
  SUCCEED();
}

TEST_F(ZQButtonTest, PaddingsWidenTheIntrinsicSize) {
  const QSize plain = button.sizeHint();
  button.horizontalPadding = 10;
  button.verticalPadding = 4;
  EXPECT_EQ(button.sizeHint(), plain + QSize(20, 8));
}

TEST_F(ZQButtonTest, EmojiTitleIsColouredWhole) {
  button.setTitle(QString::fromUtf8("Go \xF0\x9F\x8E\xAC!"));
  button.setColor(Qt::red, 1);
  EXPECT_EQ(button.title().size(), 6);  // the emoji is two UTF-16 units
  EXPECT_TRUE(contains(renderOf(button), QColor(Qt::red)));
}

TEST_F(ZQButtonTest, CellTakesOverOnceStyled) {
  EXPECT_FALSE(button.usesCell());
  button.setColor(Qt::yellow, ZQButton::kCellNormalText);
  EXPECT_TRUE(button.usesCell());
  // Pressed: the highlighted text colour takes the normal one at the first draw; no background.
  button.show();
  QTest::mousePress(&button, Qt::LeftButton);
  const QImage pressed = renderOf(button);
  QTest::mouseRelease(&button, Qt::LeftButton);
  EXPECT_EQ(button.cell().highlightedTextColor, QColor(Qt::yellow));
  EXPECT_EQ(button.cell().backgroundColor(true), QColor(Qt::transparent));
  EXPECT_EQ(pressed.pixelColor(2, 2), QColor(Qt::black));
}

TEST_F(ZQButtonTest, CellBackgroundFollowsPress) {
  button.setCellNormalBackgroundColor(Qt::blue);
  button.setCellHighlightedBackgroundColor(Qt::red);
  button.setCellCornerRadius(4);
  button.show();
  const QPoint inside(button.width() / 2, 3);
  EXPECT_EQ(renderOf(button).pixelColor(inside), QColor(Qt::blue));
  QTest::mousePress(&button, Qt::LeftButton);
  EXPECT_EQ(renderOf(button).pixelColor(inside), QColor(Qt::red));
  QTest::mouseRelease(&button, Qt::LeftButton);
  EXPECT_EQ(renderOf(button).pixelColor(inside), QColor(Qt::blue));
  // Rounded corner: the very corner pixel is not filled.
  EXPECT_NE(renderOf(button).pixelColor(0, 0), QColor(Qt::blue));
}

TEST(ZQButtonCellRule, TitleIsCentredHalfAPointHigh) {
  EXPECT_DOUBLE_EQ(ZQButtonCell::titleY(QRectF(0, 100, 100, 40), 16), 11.5);
}

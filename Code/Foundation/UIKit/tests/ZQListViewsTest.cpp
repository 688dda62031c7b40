// The segmented view's layout and selection, the row veil, the mouse view and the mask view.
#include <gtest/gtest.h>

#include <QPainter>
#include <QPointer>
#include <QTest>

#include "Foundation/UIKit/MaskView/ZQMaskView.h"
#include "Foundation/UIKit/MouseView/MouseView.h"
#include "Foundation/UIKit/Segmented/ZQSegmentedView.h"
#include "Foundation/UIKit/TableRow/ZQTablRowView.h"
#include "UIKitTestApp.h"

class ZQSegmentedViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uikitTestApp();
    view.resize(150, 24);
    view.actionBlock = [this] { picks.push_back(view.selectedIndex.value_or(-1)); };
    view.show();
  }
  void click(int i) { QTest::mouseClick(view.btns().at(i), Qt::LeftButton); }
  std::vector<QColor> colours() const {
    std::vector<QColor> out;
    for (auto* b : view.btns()) out.push_back(b->backgroundColor);
    return out;
  }
  ZQSegmentedView view;
  std::vector<int> picks;
};

TEST_F(ZQSegmentedViewTest, ThreeTitlesLayout) {
  const auto l = ZQSegmentedView::layout({"a", "b", "c"}, QSizeF(150, 24));
  ASSERT_EQ(l.buttons.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(l.buttons[i], QRectF(50 * i, 0, 50, 24)) << i;
  ASSERT_EQ(l.separators.size(), 2u);
  EXPECT_EQ(l.separators[0], QRectF(49.5, 0, 1, 24));
  EXPECT_EQ(l.separators[1], QRectF(99.5, 0, 1, 24));

  // A first title equal to the last: no separator after it nor after the last.
  const auto same = ZQSegmentedView::layout({"x", "y", "x"}, QSizeF(150, 24));
  ASSERT_EQ(same.separators.size(), 1u);
  EXPECT_EQ(same.separators[0].x(), 99.5);
}

TEST_F(ZQSegmentedViewTest, ReloadBuildsButtonsAndEmptyReloadClears) {
  view.reload(QStringList{"Fit", "16:9", "4:3"});
  ASSERT_EQ(view.btns().size(), 3u);
  EXPECT_EQ(view.btns()[1]->geometry(), QRect(50, 0, 50, 24));
  EXPECT_EQ(view.btns()[2]->tag, 2);
  EXPECT_EQ(colours()[0], ZQSegmentedView::selectedColor());
  EXPECT_EQ(colours()[1], ZQSegmentedView::normalColor());

  view.reload(QStringList{});
  EXPECT_TRUE(view.btns().empty());
  ASSERT_TRUE(view.titles().has_value());
  EXPECT_TRUE(view.titles()->isEmpty());
  EXPECT_TRUE(view.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty());
}

TEST_F(ZQSegmentedViewTest, SelectionByClick) {
  view.selectedIndex.reset();
  view.reload(QStringList{"L", "C", "R"});
  for (const QColor& c : colours()) EXPECT_EQ(c, ZQSegmentedView::normalColor());
  click(1);
  EXPECT_EQ(view.selectedIndex, 1);
  EXPECT_EQ(picks, std::vector<int>{1});
  EXPECT_EQ(colours()[1], ZQSegmentedView::selectedColor());

  click(1);  // the selected segment again: nothing
  EXPECT_EQ(picks.size(), 1u);

  click(2);
  EXPECT_EQ(picks, (std::vector<int>{1, 2}));
  EXPECT_EQ(colours()[1], ZQSegmentedView::normalColor());
  EXPECT_EQ(colours()[2], ZQSegmentedView::selectedColor());
}

TEST_F(ZQSegmentedViewTest, ReloadFromInsideTheCallbackIsSafe) {
  view.reload(QStringList{"a", "b"});
  view.actionBlock = [this] { view.reload(QStringList{"c", "d", "e"}); };
  click(1);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(view.btns().size(), 3u);
}

TEST(ZQTablRowView, SelectionVeil) {
  uikitTestApp();
  QImage img(40, 20, QImage::Format_ARGB32);
  img.fill(Qt::black);
  {
    QPainter p(&img);
    ZQTablRowView::drawSelection(p, img.rect(), ZQTablRowView::SelectionHighlightStyle::Regular);
  }
  const QColor inside = img.pixelColor(20, 10);
  EXPECT_NEAR(inside.red(), 25, 2);  // white at 0.1 over black
  img.fill(Qt::black);
  {
    QPainter p(&img);
    ZQTablRowView::drawSelection(p, img.rect(), ZQTablRowView::SelectionHighlightStyle::None);
  }
  EXPECT_EQ(img.pixelColor(20, 10), QColor(Qt::black));
}

namespace {
struct Recorder : MouseViewEvent {
  std::vector<std::string> calls;
  void onMouseUpWith(QMouseEvent*) override { calls.push_back("up"); }
  void onMouseDownWith(QMouseEvent*) override { calls.push_back("down"); }
};
}  // namespace

TEST(MouseView, ForwardsToALiveDelegateOnly) {
  uikitTestApp();
  MouseView view;
  view.resize(50, 50);
  view.show();
  auto recorder = std::make_shared<Recorder>();
  view.event = recorder;
  QTest::mouseClick(&view, Qt::LeftButton);
  QTest::mouseClick(&view, Qt::RightButton);  // the delegate lacks the right-up operation
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"down", "up"}));
  recorder.reset();
  QTest::mouseClick(&view, Qt::LeftButton);  // gone: ignored
  SUCCEED();
}

TEST(ZQMaskView, EitherButtonRunsTheActionOnceAndRemovesTheMask) {
  uikitTestApp();
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
    QWidget host;
    host.resize(100, 100);
    QPointer<ZQMaskView> mask = new ZQMaskView(&host);
    mask->resize(100, 100);
    int taps = 0;
    mask->tapAction = [&] { ++taps; };
    host.show();
    QTest::mouseClick(mask.data(), button);
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(host.findChildren<ZQMaskView*>().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(mask);
  }
}

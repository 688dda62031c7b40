// Toasts on a hand-driven clock, the tagged progress indicator and popover re-showing.
#include <gtest/gtest.h>

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <algorithm>

#include "Foundation/UIKit/ImageView/ZQImageView.h"
#include "Foundation/UIKit/Label/ZQLabel.h"
#include "Foundation/UIKit/Popover/ZQPopover.h"
#include "Foundation/UIKit/Progress/ProgressView.h"
#include "Foundation/UIKit/Toast/ToastView.h"
#include "UIKitTestApp.h"

namespace {

using std::chrono::milliseconds;

// A clock that only moves when the test advances it; fades complete at their end time.
class FakeClock : public ZQToastClock {
 public:
  struct Fade {
    QPointer<QGraphicsOpacityEffect> effect;
    double to;
    QEasingCurve::Type curve;
  };
  std::vector<Fade> fades;

  void after(milliseconds delay, std::function<void()> work) override { schedule(now_ + delay, std::move(work)); }
  void fade(QGraphicsOpacityEffect* effect, double to, milliseconds duration, QEasingCurve::Type curve,
            std::function<void()> completion) override {
    fades.push_back({effect, to, curve});
    QPointer<QGraphicsOpacityEffect> weak(effect);
    schedule(now_ + duration, [weak, to, c = std::move(completion)] {
      if (weak) weak->setOpacity(to);
      if (c) c();
    });
  }
  void advanceTo(milliseconds t) {
    for (;;) {
      auto it = std::min_element(pending_.begin(), pending_.end(),
                                 [](const auto& a, const auto& b) { return a.first < b.first; });
      if (it == pending_.end() || it->first > t) break;
      now_ = it->first;
      auto work = std::move(it->second);
      pending_.erase(it);
      work();
    }
    now_ = t;
  }
  size_t pendingCount() const { return pending_.size(); }

 private:
  void schedule(milliseconds at, std::function<void()> work) { pending_.emplace_back(at, std::move(work)); }
  milliseconds now_{0};
  std::vector<std::pair<milliseconds, std::function<void()>>> pending_;
};

class ZQToastTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uikitTestApp();
    host = new QWidget;
    host->resize(400, 300);
    host->show();
  }
  void TearDown() override { delete host; }
  QWidget* host = nullptr;
  FakeClock clock;
};

}  // namespace

TEST_F(ZQToastTest, FadesInStaysAndFadesOutFromTheCall) {
  QPointer<ToastView> toast = ZQToast::showToast(host, "Saved", QImage(), 1.5, clock);
  ASSERT_TRUE(toast);
  EXPECT_EQ(toast->opacityEffect()->opacity(), 0);
  ASSERT_EQ(clock.fades.size(), 1u);
  EXPECT_EQ(clock.fades[0].curve, QEasingCurve::InQuad);

  clock.advanceTo(milliseconds(250));
  EXPECT_EQ(toast->opacityEffect()->opacity(), 1);
  clock.advanceTo(milliseconds(1499));
  EXPECT_EQ(clock.fades.size(), 1u);
  clock.advanceTo(milliseconds(1500));  // counted from the call, not from the end of the fade-in
  ASSERT_EQ(clock.fades.size(), 2u);
  EXPECT_EQ(clock.fades[1].to, 0);
  EXPECT_EQ(clock.fades[1].curve, QEasingCurve::OutQuad);
  EXPECT_EQ(toast->parentWidget(), host);
  clock.advanceTo(milliseconds(1750));
  EXPECT_TRUE(!toast || toast->parentWidget() == nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(toast);
}

TEST_F(ZQToastTest, LayoutWithAndWithoutIcon) {
  const auto plain = ToastView::layoutFor(QSizeF(100, 15), std::nullopt);
  EXPECT_EQ(plain.size, QSizeF(148, 50));
  EXPECT_DOUBLE_EQ(plain.label.left(), 24);
  EXPECT_DOUBLE_EQ(plain.size.width() - plain.label.right(), 24);
  EXPECT_DOUBLE_EQ(plain.label.center().y(), 25);

  const auto withIcon = ToastView::layoutFor(QSizeF(100, 15), QSizeF(16, 16));
  ASSERT_TRUE(withIcon.icon.has_value());
  EXPECT_EQ(*withIcon.icon, QRectF(24, 17, 16, 16));
  EXPECT_DOUBLE_EQ(withIcon.label.left(), 24 + 16 + 8);
  EXPECT_EQ(withIcon.size.width(), 24 + 16 + 8 + 100 + 24);

  QImage icon(16, 16, QImage::Format_ARGB32);
  icon.fill(Qt::green);
  QPointer<ToastView> toast = ZQToast::showToast(host, "Copied", icon, 1.5, clock);
  EXPECT_EQ(toast->height(), 50);
  EXPECT_LE((QRectF(toast->geometry()).center() - QRectF(host->rect()).center()).manhattanLength(), 1.0);
  EXPECT_EQ(toast->icon()->geometry().left(), 24);
  EXPECT_EQ(toast->lbl()->geometry().left(), 24 + 16 + 8);
  // The toast stays centred when its host grows.
  host->resize(600, 500);
  EXPECT_LE((QRectF(toast->geometry()).center() - QRectF(host->rect()).center()).manhattanLength(), 1.0);
}

TEST_F(ZQToastTest, ToastGoneBeforeItsTimeIsLeftAlone) {
  QPointer<ToastView> toast = ZQToast::showToast(host, "Bye", QImage(), 1.5, clock);
  delete host;
  host = nullptr;
  EXPECT_FALSE(toast);
  clock.advanceTo(milliseconds(2000));
  EXPECT_EQ(clock.fades.size(), 1u);  // no fade-out for a toast that no longer exists
}

TEST_F(ZQToastTest, SeveralToastsKeepTheirOwnTiming) {
  QPointer<ToastView> first = ZQToast::showToast(host, "one", QImage(), 1.5, clock);
  clock.advanceTo(milliseconds(1000));
  QPointer<ToastView> second = ZQToast::showToast(host, "two", QImage(), 1.5, clock);
  clock.advanceTo(milliseconds(1800));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(first);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->opacityEffect()->opacity(), 1);
  clock.advanceTo(milliseconds(2750));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(second);
}

namespace {
int indicatorsIn(QWidget* w) { return static_cast<int>(w->findChildren<ProgressView*>().size()); }
}  // namespace

TEST(ZQProgress, ShowsOncePerTagAndHidesByTag) {
  uikitTestApp();
  QWidget host;
  host.resize(200, 100);
  ZQProgress::showProgress(&host, true, ProgressView::kDefaultTag, 32);
  ZQProgress::showProgress(&host, true, ProgressView::kDefaultTag, 32);
  EXPECT_EQ(indicatorsIn(&host), 1);
  auto* shown = host.findChild<ProgressView*>();
  EXPECT_EQ(shown->geometry(), QRect(84, 34, 32, 32));
  EXPECT_TRUE(shown->isAnimating());
  ZQProgress::showProgress(&host, false, ProgressView::kDefaultTag, 32);
  EXPECT_EQ(indicatorsIn(&host), 0);

  ZQProgress::showProgress(&host, true, ProgressView::kLargeTag, 50);
  ZQProgress::showProgress(&host, false, ProgressView::kDefaultTag, 50);
  EXPECT_EQ(indicatorsIn(&host), 1);
  ZQProgress::showProgress(&host, false, ProgressView::kLargeTag, 50);
  EXPECT_EQ(indicatorsIn(&host), 0);
}

TEST(ZQProgress, OtherViewsUnderTheTagAreLeftAlone) {
  uikitTestApp();
  QWidget host;
  auto* other = new QLabel(&host);
  other->setProperty("zqTag", QVariant::fromValue<qint64>(ProgressView::kDefaultTag));
  ZQProgress::showProgress(&host, false, ProgressView::kDefaultTag, 32);
  EXPECT_EQ(other->parentWidget(), &host);
  ZQProgress::showProgress(&host, true, ProgressView::kDefaultTag, 32);
  EXPECT_EQ(indicatorsIn(&host), 1);
  EXPECT_EQ(other->parentWidget(), &host);
}

TEST(ZQPopover, ShowingAgainMovesToTheNewView) {
  uikitTestApp();
  QWidget window;
  window.resize(600, 400);
  auto* a = new QWidget(&window);
  a->setGeometry(20, 20, 40, 20);
  auto* b = new QWidget(&window);
  b->setGeometry(400, 300, 40, 20);
  window.show();
  auto* content = new QLabel("speed");
  content->setFixedSize(120, 60);
  std::unique_ptr<ZQPopover> popover(ZQPopover::createWithController(content));
  EXPECT_EQ(popover->contentViewController(), content);
  EXPECT_TRUE(popover->windowFlags().testFlag(Qt::Popup));  // closes on an outside click
  popover->show(a, ZQRectEdge::maxY);
  EXPECT_TRUE(popover->isShown());
  const QRect first = popover->geometry();
  popover->show(b, ZQRectEdge::maxY);
  EXPECT_TRUE(popover->isShown());
  EXPECT_NE(popover->geometry().topLeft(), first.topLeft());
  EXPECT_GT(popover->geometry().top(), b->mapToGlobal(QPoint(0, 0)).y());
  popover->hide();
}

TEST(ZQPopover, FramesBesideEachEdgeStayOnScreen) {
  const QRect anchor(100, 100, 40, 20);
  const QSize size(60, 30);
  const QRect screen(0, 0, 1000, 800);
  EXPECT_EQ(ZQPopover::frameFor(anchor, size, ZQRectEdge::maxY, screen), QRect(90, 124, 60, 30));
  EXPECT_EQ(ZQPopover::frameFor(anchor, size, ZQRectEdge::minY, screen), QRect(90, 66, 60, 30));
  EXPECT_EQ(ZQPopover::frameFor(anchor, size, ZQRectEdge::maxX, screen), QRect(144, 95, 60, 30));
  EXPECT_EQ(ZQPopover::frameFor(anchor, size, ZQRectEdge::minX, screen), QRect(36, 95, 60, 30));
  EXPECT_EQ(ZQPopover::frameFor(QRect(0, 0, 10, 10), size, ZQRectEdge::minY, screen).topLeft(), QPoint(0, 0));
}

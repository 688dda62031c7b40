// The hover thumbnail: the band and its edges, the clamp of the picture, the position and time
// under the pointer, the answers it keeps (its own tag, a loaded source), the 40 ms throttle that
// serves only the newest hover, the hiding events, and the bar seeking to the previewed time.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>

#include "Business/Player/Boxes/Capture/tests/CaptureTestSupport.h"
#include "Business/Player/Boxes/FloatingMenu/tests/SurfaceTestSupport.h"
#include "Business/Player/Boxes/Sprite/ZQPlayerSpriteBox.h"
#include "Business/Player/UIManager/ZQPlayerAttachLayoutView.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/Extensions/DateTimeUtil.h"

namespace {

class LengthControlBox : public ZQPlayerControlBoxInterface {
 public:
  void stop(bool) override {}
  void pausePlay(bool) override {}
  bool isPlaying() override { return true; }
  int64_t videoTimeLength() override { return length; }
  int64_t length = 100000;
};

Corvex::CXImagePtr picture(int width, int height, uint8_t red) {
  auto image = std::make_shared<Corvex::CXImage>();
  image->width = width;
  image->height = height;
  image->rgba.assign(static_cast<size_t>(width) * height * 4, 255);
  for (size_t i = 0; i < image->rgba.size(); i += 4) image->rgba[i] = red;
  return image;
}

struct SpriteWindow {
  SpriteWindow() {
    engine = std::make_shared<CaptureEngineBox>();
    control = std::make_shared<LengthControlBox>();
    ZQDelegateManager::registerListener<ZQPlayerEngineBoxInterface>(engine, window.id);
    ZQDelegateManager::registerListener<ZQPlayerControlBoxInterface>(control, window.id);
    box = window.make<ZQPlayerSpriteBox>();
    box->boxDidLoad();
    layer = window.ui->attachLayout;
  }
  // A hover at x, y of the controls layer with y measured up from its bottom; waits out the throttle.
  void hover(double x, double yFromBottom, bool wait = true) {
    const QPointF local(x, layer->height() - yFromBottom);
    QMouseEvent move(QEvent::MouseMove, local, local, layer->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    box->mouseMovedWith(move);
    if (wait) SurfaceWindow::settle(120);
  }
  int width() const { return layer->width(); }

  SurfaceWindow window;
  std::shared_ptr<CaptureEngineBox> engine;
  std::shared_ptr<LengthControlBox> control;
  std::shared_ptr<ZQPlayerSpriteBox> box;
  QWidget* layer = nullptr;
};

class SpriteBox : public ::testing::Test {
 protected:
  void SetUp() override {
    surfaceTestSetUp();
    ZQPreference::defaults().set("enableSpriteKey", true);
  }
};

TEST(SpriteRules, BandClampPositionAndTime) {
  struct Band {
    double x, y;
    bool inside;
  };
  for (const Band& b : {Band{500, 35, true}, Band{500, 57, true}, Band{500, 34.9, false}, Band{500, 57.1, false},
                        Band{10, 40, false}, Band{10.5, 40, true}, Band{1010, 40, false}, Band{1009.5, 40, true}}) {
    EXPECT_EQ(ZQPlayerSpriteBox::inBand(b.x, b.y, 1020, 10), b.inside) << b.x << "," << b.y;
  }
  EXPECT_FALSE(ZQPlayerSpriteBox::inBand(10, 40, 20, 10)) << "a layer no wider than two margins has no band";

  struct Clamp {
    double x, imageWidth, centre;
  };
  for (const Clamp& c : {Clamp{20, 188, 104}, Clamp{500, 188, 500}, Clamp{1000, 188, 916}, Clamp{20, 120, 70},
                         Clamp{1000, 120, 950}}) {
    EXPECT_DOUBLE_EQ(ZQPlayerSpriteBox::clampedCentre(c.x, 1020, c.imageWidth, 10), c.centre) << c.x;
  }

  EXPECT_EQ(ZQPlayerSpriteBox::requestPosition(10 + 1000.0 / 2, 1020, 10), 500);
  EXPECT_EQ(ZQPlayerSpriteBox::requestPosition(10.5, 1020, 10), 0);
  EXPECT_EQ(ZQPlayerSpriteBox::requestPosition(1009.9, 1020, 10), 999);
  EXPECT_EQ(ZQPlayerSpriteBox::spriteTimeAt(510, 1020, 10, 90 * 60 * 1000), 45 * 60 * 1000);
  EXPECT_EQ(ZQPlayerSpriteBox::spriteTimeAt(10.5, 1020, 10, 1000), 0) << "truncated";
  EXPECT_EQ(ZQPlayerSpriteBox::spriteTimeAt(20, 20, 10, 1000), 0) << "no usable width";
}

TEST_F(SpriteBox, TheFirstOwnAnswerOfASourceArmsThePreviewWhichThenFollowsThePointer) {
  SpriteWindow w;
  const int W = w.width();
  w.hover(W / 2.0, 45);
  EXPECT_TRUE(w.engine->calls.empty()) << "no source loaded";

  w.box->onPlayerSourceWillChanged();
  w.hover(10 + (W - 20) / 2.0, 45);
  ASSERT_EQ(w.engine->calls, std::vector<std::string>{"sprite:500"});
  EXPECT_FALSE(w.box->snapView()->isVisible()) << "nothing shows before an answer";
  EXPECT_EQ(w.box->currentSpriteTime(), -1);

  // Another requester's answer does not count; the own one arms the preview for the next hover.
  w.box->onVideoThumbnailResponseWithImage(picture(120, 68, 200), 10024110);
  EXPECT_FALSE(w.box->spriteValid());
  w.box->onVideoThumbnailResponseWithImage(picture(120, 68, 200), ZQPlayerSpriteBox::spriteImageId);
  EXPECT_TRUE(w.box->spriteValid());
  EXPECT_FALSE(w.box->snapView()->isVisible()) << "the answer is not placed by itself";

  w.hover(20, 40);
  EXPECT_TRUE(w.box->snapView()->isVisible());
  EXPECT_TRUE(w.box->dotView()->isVisible());
  EXPECT_EQ(w.box->dotView()->geometry(), QRect(15, w.layer->height() - 42 - 10, 10, 10)) << "the dot under the pointer";
  EXPECT_DOUBLE_EQ(w.box->offsetX(), 70) << "a 120-wide picture stops 70 from the edge";
  EXPECT_EQ(w.box->snapView()->geometry(), QRect(10, w.layer->height() - 70 - 68, 120, 68));
  EXPECT_EQ(w.box->currentSpriteTime(), 100000LL * 10 / (W - 20));
  EXPECT_EQ(w.engine->calls.back(), "sprite:" + std::to_string(10 * 1000 / (W - 20)));
  EXPECT_EQ(w.box->snapView()->image().pixelColor(5, 5).red(), 200);
  w.control->length = 2 * 3600 * 1000;
  w.hover(W - 20, 40);
  const int64_t late = w.box->currentSpriteTime();
  EXPECT_EQ(late, static_cast<int64_t>(2.0 * 3600 * 1000 * (W - 30) / (W - 20)));
  EXPECT_EQ(w.box->snapView()->timeStamp()->text().toStdString(),
            DateTimeUtil::shortClockText(static_cast<double>(late / 1000)));
  EXPECT_EQ(w.box->snapView()->timeStamp()->text().count(':'), 2) << "hours show from the first hour on";
  {
    const QLabel* label = w.box->snapView()->timeStamp();
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << "no digit of the time is cut";
    EXPECT_EQ(label->geometry().bottom(), w.box->snapView()->height() - 5 - 1) << "in the lower left corner";
  }
  w.control->length = 100000;
  w.hover(20, 40);

  // Leaving the band hides it and keeps the time for a press that follows; the press clears it.
  const int64_t kept = w.box->currentSpriteTime();
  w.hover(W / 2.0, 80);
  EXPECT_FALSE(w.box->snapView()->isVisible());
  EXPECT_FALSE(w.box->dotView()->isVisible());
  EXPECT_EQ(w.box->currentSpriteTime(), kept);
  w.box->hideSprite();
  EXPECT_EQ(w.box->currentSpriteTime(), -1);

  // A resize hides it; a stop disarms it until the next source's first answer.
  w.hover(W / 2.0, 45);
  EXPECT_TRUE(w.box->snapView()->isVisible());
  w.box->playerWindowWillResize(nullptr, QSize(100, 100));
  EXPECT_FALSE(w.box->snapView()->isVisible());
  w.box->onPlayerDidStopWithFail(false);
  w.box->onVideoThumbnailResponseWithImage(picture(120, 68, 10), ZQPlayerSpriteBox::spriteImageId);
  EXPECT_FALSE(w.box->spriteValid()) << "an answer with no source loaded only hides";
  w.box->onPlayerSourceWillChanged();
  w.hover(W / 2.0, 45);
  EXPECT_FALSE(w.box->snapView()->isVisible());
  EXPECT_EQ(w.box->currentSpriteTime(), -1);
}

TEST_F(SpriteBox, HoversWithinOneThrottleIntervalAskOnceForTheNewestPointAndTheSwitchStopsThem) {
  SpriteWindow w;
  const int W = w.width();
  w.box->onPlayerSourceWillChanged();
  w.hover(100, 45, false);
  w.hover(200, 45, false);
  w.hover(300, 45, false);
  SurfaceWindow::settle(150);
  ASSERT_EQ(w.engine->calls.size(), 1u);
  EXPECT_EQ(w.engine->calls[0], "sprite:" + std::to_string((300 - 10) * 1000 / (W - 20)));

  // No length (a live stream) or the switch off: no request.
  w.control->length = 0;
  w.hover(400, 45);
  w.control->length = 100000;
  ZQPreference::defaults().set("enableSpriteKey", false);
  w.hover(400, 45);
  EXPECT_EQ(w.engine->calls.size(), 1u);

  // A thumbnail answered on another thread is shown from the main thread.
  ZQPreference::defaults().set("enableSpriteKey", true);
  std::thread answer([&] { w.box->onVideoThumbnailResponseWithImage(picture(188, 106, 90), ZQPlayerSpriteBox::spriteImageId); });
  answer.join();
  EXPECT_FALSE(w.box->spriteValid()) << "not handled off the main thread";
  SurfaceWindow::settle(50);
  EXPECT_TRUE(w.box->spriteValid());
  EXPECT_EQ(w.box->snapView()->image().width(), 188);
}

}  // namespace

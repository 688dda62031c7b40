// The Touch Bar model: the knob and track geometry, the strip of thumbnails drawn into an
// image, the attach rules and the strip requests, the elapsed and remaining texts, and a scrub
// that pauses, mutes and seeks, and leaves nothing paused or muted when it ends or is cancelled.
#include <gtest/gtest.h>

#include <QPainter>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/TouchBar/ZQPlayerTouchBarBox.h"
#include "Business/Player/tests/PlayerTestSupport.h"
#include "Business/Player/tests/ZQEngineBoxInterfaceStub.h"
#include "Business/Player/tests/ZQPlayerWindowInterfaceStub.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Business/Protocols/ZQPlayerProgressBoxInterface.h"
#include "Business/Protocols/ZQPlayerSpritesInterface.h"
#include "Business/Protocols/ZQPlayerVolumeBoxInterface.h"
#include "Corvex/FakeCorvex.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"

namespace {

using Cell = ZQTouchBarPlaySliderCell;

QImage solid(int index, QSize size = QSize(142, 80)) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(QColor(index * 6, 255 - index * 6, 100));
  return image;
}

std::vector<QImage> strip(int count) {
  std::vector<QImage> list;
  for (int i = 0; i < count; ++i) list.push_back(solid(i));
  return list;
}

TEST(TouchBarCell, KnobTrackAndThumbnailGeometry) {
  Cell cell;
  const QRectF k(100, 2, 20, 26);
  EXPECT_EQ(cell.knobRect(k, 50, false, 600), QRectF(108, 2, 4, 26)) << "thin knob, 8 right of the plain one";
  EXPECT_EQ(cell.knobRect(k, 50, true, 600), QRectF(108, 2, 4, 26)) << "no thumbnails: still thin";
  cell.thumbnails = strip(41);
  const QRectF wide = cell.knobRect(k, 50, true, 600);
  EXPECT_DOUBLE_EQ(wide.width(), 60);
  EXPECT_DOUBLE_EQ(wide.x(), 100.0 * (600 - 40) / 600);
  EXPECT_EQ(Cell::barRect(QSizeF(600, 30)), QRectF(0, 2, 600, 26));
  EXPECT_EQ(Cell::baseKnobRect(QRectF(0, 2, 600, 26), 100, 100), QRectF(580, 2, 20, 26));

  struct Pick {
    double fraction;
    int index;  // -1: none
  };
  for (const Pick& p : {Pick{-0.01, -1}, Pick{0, 0}, Pick{0.5, 20}, Pick{0.999, 39}, Pick{1, 40}, Pick{1.01, -1}}) {
    auto image = cell.thumbnail(p.fraction);
    if (p.index < 0) {
      EXPECT_FALSE(image.has_value()) << p.fraction;
    } else {
      ASSERT_TRUE(image.has_value()) << p.fraction;
      EXPECT_EQ(image->pixel(0, 0), solid(p.index).pixel(0, 0)) << p.fraction;
    }
  }
  EXPECT_FALSE(Cell().thumbnail(0.5).has_value()) << "an empty list has none";

  struct Fill {
    QSizeF image, target;
    QRectF source;
  };
  for (const Fill& f : {Fill{{160, 90}, {60, 26}, QRectF(0, (90 - 160 * 26.0 / 60) / 2, 160, 160 * 26.0 / 60)},
                        Fill{{160, 90}, {10, 26}, QRectF((160 - 90 * 10.0 / 26) / 2, 0, 90 * 10.0 / 26, 90)},
                        Fill{{90, 160}, {60, 26}, QRectF(0, (160 - 90 * 26.0 / 60) / 2, 90, 90 * 26.0 / 60)}}) {
    const QRectF got = Cell::aspectFillSource(f.image, f.target);
    EXPECT_NEAR(got.x(), f.source.x(), 1e-9);
    EXPECT_NEAR(got.y(), f.source.y(), 1e-9);
    EXPECT_NEAR(got.width(), f.source.width(), 1e-9);
    EXPECT_NEAR(got.height(), f.source.height(), 1e-9);
  }
}

TEST(TouchBarCell, TheStripIsDrawnOnceFromItsThumbnailsAndTheKnobShowsTheFingersOne) {
  playerTestSetUpProcess("ZQTouchBarTests");
  ZQTouchBarPlaySlider slider(QSizeF(600, 30));
  auto cell = std::make_shared<Cell>();
  slider.cell = cell;
  // No thumbnails: the solid colour over the whole track.
  QImage empty = cell->render(slider);
  EXPECT_EQ(empty.size(), QSize(600, 30));
  const QColor track = empty.pixelColor(300, 15);
  EXPECT_GT(track.red(), 60);
  EXPECT_EQ(track.red(), track.green());
  EXPECT_EQ(empty.pixelColor(300, 0), QColor(Qt::black)) << "2 points of black above the track";

  cell->thumbnails = strip(41);
  cell->backgroundImage.reset();
  slider.setDoubleValue(50);
  const QImage drawn = cell->render(slider);
  const double tile = (600.0 - 40) / 41;
  auto tileColour = [&](int i) { return drawn.pixelColor(static_cast<int>(i * (tile + 1) + tile / 2), 6); };
  EXPECT_EQ(tileColour(0), QColor(solid(0).pixel(0, 0)));
  EXPECT_EQ(tileColour(1), QColor(solid(0).pixel(0, 0))) << "index = Int(40 x x / 600) keeps the first twice";
  EXPECT_EQ(tileColour(40), QColor(solid(39).pixel(0, 0))) << "the last thumbnail is not on the track";
  ASSERT_TRUE(cell->backgroundImage.has_value());
  const qint64 cached = cell->backgroundImage->cacheKey();
  cell->render(slider);
  EXPECT_EQ(cell->backgroundImage->cacheKey(), cached) << "composed once, then reused";

  // Finger down at 100: a 60-point frame at the end showing the last thumbnail.
  slider.isTouching = true;
  slider.setDoubleValue(100);
  const QImage touching = cell->render(slider);
  const QRectF k = cell->knobRect(Cell::baseKnobRect(Cell::barRect(slider.frame), 100, 100), 100, true, 600);
  EXPECT_DOUBLE_EQ(k.width(), 60);
  EXPECT_EQ(touching.pixelColor(static_cast<int>(k.center().x()), 15), QColor(solid(40).pixel(0, 0)));
}

class Roles : public ZQPlayerWindowInterfaceStub,
              public ZQPlayerControlBoxInterface,
              public ZQPlayerProgressBoxInterface,
              public ZQPlayerVolumeBoxInterface,
              public ZQPlayerSpritesInterface {
 public:
  // Window
  bool supportTouchBar() override { return touchBar; }
  // Control
  QUrl currentURL() override { return url; }
  void stop(bool) override {}
  void pausePlay(bool pause) override {
    calls.push_back(pause ? "pause" : "resume");
    playing = !pause;
  }
  bool isPlaying() override { return playing; }
  int64_t videoTimeLength() override { return length; }
  // Progress
  int64_t toPlaybackTime() const override { return time; }
  void seek(int64_t ms, std::optional<bool>, std::function<void()> completion) override {
    calls.push_back("seek:" + std::to_string(ms));
    pending = std::move(completion);
  }
  void performSeek(int64_t ms, std::optional<bool>, std::function<void()>) override {
    calls.push_back("performSeek:" + std::to_string(ms));
  }
  bool seekForward(std::function<void()>) override { return false; }
  bool seekBackward(std::function<void()>) override { return false; }
  // Volume
  int32_t value() const override { return 100; }
  bool isOn() const override { return on; }
  int32_t effectiveVolume() const override { return on ? 100 : 0; }
  void setOn(bool value) override { on = value; }
  void setValue(int32_t) override {}
  void refreshControlView(ZQPlayerControlView*, bool) override {}
  void muteForSeeking() override {
    calls.push_back("mute");
    on = false;
  }
  void recoverAfterSeeking() override {
    calls.push_back("unmute");
    on = true;
  }
  // Sprites
  void hideSprite() override { calls.push_back("hideSprite"); }
  int64_t currentSpriteTime() override { return -1; }

  bool touchBar = true;
  QUrl url = QUrl::fromLocalFile("/media/clip.mp4");
  bool playing = true;
  int64_t length = 90 * 60 * 1000;
  int64_t time = 30 * 60 * 1000;
  bool on = true;
  std::vector<std::string> calls;
  std::function<void()> pending;
};

class FileEngine : public ZQEngineBoxInterfaceStub {
 public:
  std::shared_ptr<Corvex::AppleCorvex> player() const override { return corvex; }
  std::optional<ZQMediaType> mediaType() const override { return type; }
  std::shared_ptr<Corvex::FakeCorvex> corvex = std::make_shared<Corvex::FakeCorvex>();
  std::optional<ZQMediaType> type = ZQMediaType::File;
};

struct TouchWindow {
  TouchWindow() {
    playerTestSetUpProcess("ZQTouchBarTests");
    static int counter = 0;
    id = "touchbar-window-" + std::to_string(++counter);
    roles = std::make_shared<Roles>();
    engine = std::make_shared<FileEngine>();
    ZQDelegateManager::registerListener<ZQPlayerWindowInterface>(roles, id);
    ZQDelegateManager::registerListener<ZQPlayerControlBoxInterface>(roles, id);
    ZQDelegateManager::registerListener<ZQPlayerProgressBoxInterface>(roles, id);
    ZQDelegateManager::registerListener<ZQPlayerVolumeBoxInterface>(roles, id);
    ZQDelegateManager::registerListener<ZQPlayerSpritesInterface>(roles, id);
    ZQDelegateManager::registerListener<ZQPlayerEngineBoxInterface>(engine, id);
    manager = std::make_shared<ZQPlayerBoxManager>();
    manager->init(id);
    box = std::make_shared<ZQPlayerTouchBarBox>();
    box->init({{"id", id}, {"boxManager", manager}});
    for (const char* item : {"PlaybackTime", "Slider", "RemainingTime"}) EXPECT_TRUE(box->makeItem(item));
  }
  ~TouchWindow() {
    box.reset();
    ZQDelegateManager::unregisterAll(id);
  }
  std::vector<std::string> requests() const {
    std::vector<std::string> out;
    for (const auto& call : engine->corvex->calls()) {
      if (call.rfind("requestVideoThumbnail", 0) == 0) out.push_back(call);
    }
    return out;
  }
  std::string id;
  std::shared_ptr<Roles> roles;
  std::shared_ptr<FileEngine> engine;
  std::shared_ptr<ZQPlayerBoxManager> manager;
  std::shared_ptr<ZQPlayerTouchBarBox> box;
};

TEST(TouchBarBox, AttachesOnlyForALocalVideoOnAWindowWithABarAndOnlyThenAsksForTheStrip) {
  {
    TouchWindow w;
    w.roles->touchBar = false;  // every Linux window
    w.box->onPlayerPrepared();
    EXPECT_FALSE(w.box->isAttached());
    EXPECT_TRUE(w.requests().empty()) << "no decodes for a bar that cannot show";
  }
  struct Case {
    const char* path;
    std::optional<ZQMediaType> type;
    bool attaches;
  };
  for (const Case& c : {Case{"/media/song.mp3", ZQMediaType::File, false}, Case{"/media/SONG.MP3", ZQMediaType::File, true},
                        Case{"/media/clip.mp4", ZQMediaType::Vod, false}, Case{"/media/clip.mp4", ZQMediaType::File, true},
                        Case{"/media/clip.mp4", std::nullopt, false}}) {
    TouchWindow w;
    w.roles->url = QUrl::fromLocalFile(c.path);
    w.engine->type = c.type;
    w.box->onPlayerPrepared();
    EXPECT_EQ(w.box->isAttached(), c.attaches) << c.path;
    EXPECT_EQ(w.requests().size(), c.attaches ? 41u : 0u) << c.path;
  }
  TouchWindow w;
  w.box->onPlayerPrepared();
  ASSERT_EQ(w.requests().size(), 41u);
  EXPECT_EQ(w.requests().front(), "requestVideoThumbnail:80:0:10024110:1");
  EXPECT_EQ(w.requests()[1], "requestVideoThumbnail:80:24:10024111:1");
  EXPECT_EQ(w.requests().back(), "requestVideoThumbnail:80:960:10024150:1");
  EXPECT_EQ(w.box->touchBar().customizationIdentifier, std::optional<std::string>(w.id));
  EXPECT_EQ(w.box->touchBar().defaultItemIdentifiers,
            (std::vector<std::string>{"PlaybackTime", "Slider", "RemainingTime"}));
  EXPECT_FALSE(w.box->makeItem("Other"));
  EXPECT_TRUE(ZQPlayerTouchBarBox::stripPositions(0).empty()) << "no strip, no division by nothing";

  // Answers: a foreign tag is ignored; the strip forms once all 41 are in, in tag order.
  auto cell = w.box->touchBarPlaySliderCell();
  w.box->handleThumbnail(solid(1), 17263891);
  for (int i = 40; i >= 1; --i) w.box->handleThumbnail(solid(i), 10024110 + i);
  EXPECT_TRUE(cell->thumbnails.empty());
  w.box->handleThumbnail(solid(0), 10024110);
  ASSERT_EQ(cell->thumbnails.size(), 41u);
  EXPECT_EQ(cell->thumbnails[5].pixel(0, 0), solid(5).pixel(0, 0));

  // The end clears the bar; a stop while detached changes nothing.
  w.box->onPlayerDidEnd();
  EXPECT_FALSE(w.box->isAttached());
  EXPECT_TRUE(cell->thumbnails.empty());
  EXPECT_TRUE(w.box->spriteRequestImages().empty());
  w.box->onPlayerDidStopWithFail(false);
  EXPECT_FALSE(w.box->isAttached());
}

TEST(TouchBarBox, TheDisplayShowsElapsedAndRemainingTimeAndZerosWithoutALength) {
  TouchWindow w;
  w.box->onPlayerPrepared();
  w.box->updateProgress();
  EXPECT_NEAR(w.box->touchBarPlaySlider()->doubleValue(), 33.33, 0.01);
  EXPECT_EQ(w.box->playbackTimeLabel()->text, "00:30:00");
  EXPECT_EQ(w.box->remainingTimeLabel()->text, "01:00:00");
  w.roles->length = 0;
  w.box->updateProgress();
  EXPECT_EQ(w.box->touchBarPlaySlider()->doubleValue(), 0);
  EXPECT_EQ(w.box->playbackTimeLabel()->text, "00:00:00");
  EXPECT_EQ(w.box->remainingTimeLabel()->text, "00:00:00");
  // Throttled updates while attached arrive on the main queue.
  w.roles->length = 90 * 60 * 1000;
  w.box->onPlayerProgressChangedWithTime(0);
  EXPECT_TRUE(spinUntil([&] { return w.box->playbackTimeLabel()->text == "00:30:00"; }));
}

TEST(TouchBarBox, AScrubPausesMutesAndSeeksThenRestoresAndACancelledTouchEndsItToo) {
  TouchWindow w;
  auto slider = w.box->touchBarPlaySlider();
  slider->touchesBegan(50);
  slider->touchesMoved(50);
  slider->touchesEnded(50);
  ASSERT_TRUE(w.roles->pending);
  w.roles->pending();
  const int64_t half = 45 * 60 * 1000;
  EXPECT_EQ(w.roles->calls, (std::vector<std::string>{"pause", "mute", "hideSprite",
                                                      "performSeek:" + std::to_string(half),
                                                      "seek:" + std::to_string(half), "resume", "unmute"}));
  EXPECT_TRUE(w.roles->playing);
  EXPECT_TRUE(w.roles->on);
  EXPECT_FALSE(w.box->isPauseBeforeSeek().has_value());

  // A paused video stays paused; the sound still comes back.
  w.roles->calls.clear();
  w.roles->playing = false;
  slider->touchesBegan(10);
  slider->touchesEnded(20);
  w.roles->pending();
  EXPECT_EQ(w.roles->calls, (std::vector<std::string>{"mute", "hideSprite", "seek:" + std::to_string(90 * 60 * 1000 / 10),
                                                      "unmute"}));
  EXPECT_FALSE(w.roles->playing);

  // A touch the system takes back ends the scrub as a lift would.
  w.roles->calls.clear();
  w.roles->playing = true;
  slider->touchesBegan(30);
  slider->touchesCancelled();
  EXPECT_FALSE(slider->isTouching);
  ASSERT_TRUE(w.roles->pending);
  w.roles->pending();
  EXPECT_TRUE(w.roles->playing) << "nothing stays paused";
  EXPECT_TRUE(w.roles->on) << "nothing stays muted";
  w.roles->calls.clear();
  slider->touchesCancelled();
  EXPECT_TRUE(w.roles->calls.empty()) << "a cancel with no touch does nothing";
}

}  // namespace

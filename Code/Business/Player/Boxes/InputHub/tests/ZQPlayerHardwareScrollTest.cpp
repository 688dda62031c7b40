// Scrolling: plain wheel turns, gestures with phases and their fixed direction, momentum, and
// finger scrolling without phases made into began/changed/ended by a hand-driven clock.
#include <QPointingDevice>
#include <QWheelEvent>

#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "InputHubTestSupport.h"

namespace {

using Journal = std::vector<std::string>;

// The clock that ends a phase-less burst, fired by the test.
class ManualScrollEndTimer : public ZQScrollEndTimer {
 public:
  void start(std::function<void()> fire) override {
    fire_ = std::move(fire);
    ++starts;
  }
  void stop() override { fire_ = nullptr; }
  bool running() const { return static_cast<bool>(fire_); }
  void fire() {
    auto fire = std::move(fire_);
    fire_ = nullptr;
    if (fire) fire();
  }
  int starts = 0;

 private:
  std::function<void()> fire_;
};

const QPointingDevice* device(const char* name, QInputDevice::DeviceType type, qint64 id) {
  static std::vector<std::unique_ptr<QPointingDevice>> devices;
  devices.push_back(std::make_unique<QPointingDevice>(QString::fromLatin1(name), id, type,
                                                      QPointingDevice::PointerType::Generic,
                                                      QInputDevice::Capability::Scroll, 1, 3));
  return devices.back().get();
}

const QPointingDevice* mouse() {
  static const QPointingDevice* d = device("Logitech USB Receiver", QInputDevice::DeviceType::Mouse, 9001);
  return d;
}
// What Qt's X11 backend reports for a libinput touchpad: typed as a mouse, named by the driver.
const QPointingDevice* x11Touchpad() {
  static const QPointingDevice* d = device("SynPS/2 Synaptics TouchPad", QInputDevice::DeviceType::Mouse, 9002);
  return d;
}
const QPointingDevice* touchpad() {
  static const QPointingDevice* d = device("touch input", QInputDevice::DeviceType::TouchPad, 9003);
  return d;
}

struct Wheel {
  QPoint pixel;
  QPoint angle;
  Qt::ScrollPhase phase = Qt::NoScrollPhase;
  const QPointingDevice* from = nullptr;
};

QWheelEvent makeWheel(const Wheel& w) {
  return QWheelEvent(QPointF(100, 100), QPointF(300, 300), w.pixel, w.angle, Qt::NoButton, Qt::NoModifier, w.phase,
                     false, Qt::MouseEventNotSynthesized, w.from ? w.from : mouse());
}

// Hands the event to the hub of the window as the window controller does.
void scroll(HubWindow& window, const Wheel& w) {
  QWheelEvent event = makeWheel(w);
  auto hubs = ZQDelegateManager::delegates<ZQPlayerHardwareInterface>(window.id);
  ASSERT_TRUE(hubs && hubs->size() == 1u);
  hubs->front()->scrollWheel(event);
}

// Recognises a horizontal swipe the way a seeking box does: the distance of a gesture that went
// out with direction 0, counted from its began to its ended event.
class SwipeListener : public ZQPlayerHardwareEvent {
 public:
  void fingerMoveWith(QWheelEvent& event, long direction) override {
    if (direction != static_cast<long>(BeginDirection::horizontal)) return;
    const QPoint delta = event.pixelDelta().isNull() ? event.angleDelta() : event.pixelDelta();
    if (event.phase() == Qt::ScrollBegin) distance = 0;
    distance += delta.x();
    if (event.phase() == Qt::ScrollEnd && std::abs(distance) >= 40) swipes.push_back(distance > 0 ? "right" : "left");
  }
  int distance = 0;
  std::vector<std::string> swipes;
};

class ScrollTest : public InputHubTest {
 protected:
  void SetUp() override {
    InputHubTest::SetUp();
    window = std::make_unique<HubWindow>("101", "A");
    window->addListener("a");
    auto clock = std::make_unique<ManualScrollEndTimer>();
    timer = clock.get();
    window->hub()->setScrollEndTimer(std::move(clock));
  }
  void TearDown() override {
    window.reset();
    InputHubTest::TearDown();
  }
  std::unique_ptr<HubWindow> window;
  ManualScrollEndTimer* timer = nullptr;
};

}  // namespace

TEST_F(ScrollTest, APlainWheelSendsOnlyScrollWheel) {
  const std::vector<Wheel> turns = {
      {{}, {0, 120}},
      {{}, {0, -240}},
      {{}, {120, 0}},  // a tilt wheel
      {{}, {0, 15}},   // a high-resolution wheel's fraction of a notch
  };
  for (const auto& turn : turns) scroll(*window, turn);
  EXPECT_EQ(hubJournal(), (Journal{"a:scrollWheel:none", "a:scrollWheel:none", "a:scrollWheel:none",
                                   "a:scrollWheel:none"}));
  EXPECT_EQ(timer->starts, 0);
}

TEST_F(ScrollTest, AGestureKeepsTheDirectionOfItsFirstMovement) {
  struct Case {
    const char* what;
    std::vector<Wheel> events;
    Journal expected;
  };
  const std::vector<Case> cases = {
      {"starts sideways, turns vertical: 0 throughout",
       {{{6, 0}, {48, 0}, Qt::ScrollBegin}, {{0, 9}, {0, 72}, Qt::ScrollUpdate}, {{}, {}, Qt::ScrollEnd}},
       {"a:finger:0:began", "a:finger:0:changed", "a:finger:0:ended"}},
      {"starts vertically: 1",
       {{{0, -3}, {0, -24}, Qt::ScrollBegin}, {{5, 0}, {40, 0}, Qt::ScrollUpdate}, {{}, {}, Qt::ScrollEnd}},
       {"a:finger:1:began", "a:finger:1:changed", "a:finger:1:ended"}},
      {"diagonal start counts as horizontal",
       {{{2, 2}, {16, 16}, Qt::ScrollBegin}, {{}, {}, Qt::ScrollEnd}},
       {"a:finger:0:began", "a:finger:0:ended"}},
      {"momentum after the fingers lifted is dropped",
       {{{4, 0}, {32, 0}, Qt::ScrollBegin}, {{}, {}, Qt::ScrollEnd}, {{9, 0}, {72, 0}, Qt::ScrollMomentum},
        {{3, 0}, {24, 0}, Qt::ScrollMomentum}, {{}, {}, Qt::ScrollEnd}},
       {"a:finger:0:began", "a:finger:0:ended"}},
      {"a began without movement leaves the gesture untracked",
       {{{}, {}, Qt::ScrollBegin}, {{7, 0}, {56, 0}, Qt::ScrollUpdate}, {{}, {}, Qt::ScrollEnd}},
       {}},
      {"only the angle delta (no pixels) decides too",
       {{{}, {0, 120}, Qt::ScrollBegin, touchpad()}, {{}, {}, Qt::ScrollEnd, touchpad()}},
       {"a:finger:1:began", "a:finger:1:ended"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    hubJournal().clear();
    for (const auto& e : c.events) scroll(*window, e);
    EXPECT_EQ(hubJournal(), c.expected);
    EXPECT_EQ(window->hub()->direction(), BeginDirection::none);
  }
}

TEST_F(ScrollTest, SwipesFollowEachOtherWithTheirOwnDirections) {
  scroll(*window, {{8, 0}, {64, 0}, Qt::ScrollBegin});
  scroll(*window, {{}, {}, Qt::ScrollEnd});
  scroll(*window, {{0, 8}, {0, 64}, Qt::ScrollBegin});
  EXPECT_EQ(window->hub()->direction(), BeginDirection::vertical);
  scroll(*window, {{}, {}, Qt::ScrollEnd});
  EXPECT_EQ(hubJournal(), (Journal{"a:finger:0:began", "a:finger:0:ended", "a:finger:1:began", "a:finger:1:ended"}));
}

TEST_F(ScrollTest, FingerScrollingWithoutPhasesGetsBeganChangedAndEnded) {
  struct Case {
    const char* what;
    const QPointingDevice* from;
    QPoint pixelStep;
    QPoint angleStep;
    const char* direction;
  };
  const std::vector<Case> cases = {
      {"pixel deltas, sideways", mouse(), {5, 0}, {40, 0}, "0"},
      {"pixel deltas, vertical", mouse(), {0, -5}, {0, -40}, "1"},
      {"an X11 touchpad known by its name, angle only", x11Touchpad(), {}, {-30, 0}, "0"},
      {"a touchpad device, angle only", touchpad(), {}, {0, 30}, "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    hubJournal().clear();
    for (int i = 0; i < 3; ++i) scroll(*window, {c.pixelStep, c.angleStep, Qt::NoScrollPhase, c.from});
    const std::string d = c.direction;
    EXPECT_EQ(hubJournal(), (Journal{"a:finger:" + d + ":began", "a:finger:" + d + ":changed",
                                     "a:finger:" + d + ":changed"}));
    ASSERT_TRUE(timer->running());
    timer->fire();
    EXPECT_EQ(hubJournal().back(), "a:finger:" + d + ":ended");
    EXPECT_EQ(hubJournal().size(), 4u);
    EXPECT_EQ(window->hub()->direction(), BeginDirection::none);
  }
}

TEST_F(ScrollTest, APhaselessBurstThatTurnsKeepsItsFirstDirectionUntilItEnds) {
  scroll(*window, {{6, 0}, {48, 0}});
  scroll(*window, {{0, 9}, {0, 72}});
  timer->fire();
  scroll(*window, {{0, 9}, {0, 72}});
  timer->fire();
  EXPECT_EQ(hubJournal(), (Journal{"a:finger:0:began", "a:finger:0:changed", "a:finger:0:ended", "a:finger:1:began",
                                   "a:finger:1:ended"}));
}

TEST_F(ScrollTest, AWheelTurnOrARealGestureEndsAnOpenPhaselessBurst) {
  scroll(*window, {{6, 0}, {48, 0}});
  scroll(*window, {{}, {0, 120}});
  EXPECT_FALSE(timer->running());
  scroll(*window, {{0, 6}, {0, 48}});
  scroll(*window, {{0, 4}, {0, 32}, Qt::ScrollBegin, touchpad()});
  scroll(*window, {{}, {}, Qt::ScrollEnd, touchpad()});
  timer->fire();  // nothing left open
  EXPECT_EQ(hubJournal(), (Journal{"a:finger:0:began", "a:finger:0:ended", "a:scrollWheel:none", "a:finger:1:began",
                                   "a:finger:1:ended", "a:finger:1:began", "a:finger:1:ended"}));
}

TEST_F(ScrollTest, ASwipeIsRecognisedWithAndWithoutPhases) {
  auto swipe = std::make_shared<SwipeListener>();
  ZQDelegateManager::registerListener<ZQPlayerHardwareEvent>(swipe, window->id);
  // With phases, as Wayland reports a two-finger swipe to the left.
  scroll(*window, {{-12, 0}, {-96, 0}, Qt::ScrollBegin, touchpad()});
  for (int i = 0; i < 4; ++i) scroll(*window, {{-10, 1}, {-80, 8}, Qt::ScrollUpdate, touchpad()});
  scroll(*window, {{}, {}, Qt::ScrollEnd, touchpad()});
  // Without phases, as X11 reports a swipe to the right.
  for (int i = 0; i < 5; ++i) scroll(*window, {{}, {72, 4}, Qt::NoScrollPhase, x11Touchpad()});
  timer->fire();
  // A mouse wheel turned sideways is no swipe.
  for (int i = 0; i < 5; ++i) scroll(*window, {{}, {120, 0}});
  EXPECT_EQ(swipe->swipes, (std::vector<std::string>{"left", "right"}));
}

TEST_F(ScrollTest, WithoutABoxManagerScrollingIsDropped) {
  std::weak_ptr<ZQPlayerHardwareBox> hub = window->hub();
  auto keep = hub.lock();
  window->boxManager.reset();
  QWheelEvent plain = makeWheel({{}, {0, 120}});
  keep->scrollWheel(plain);
  QWheelEvent finger = makeWheel({{5, 0}, {40, 0}});
  keep->scrollWheel(finger);
  EXPECT_EQ(hubJournal(), Journal{});
  EXPECT_FALSE(timer->running());
}

TEST(BeginDirectionTest, RawValuesOutsideMinusOneToOneMakeNoDirection) {
  EXPECT_EQ(beginDirection(-1), BeginDirection::none);
  EXPECT_EQ(beginDirection(0), BeginDirection::horizontal);
  EXPECT_EQ(beginDirection(1), BeginDirection::vertical);
  EXPECT_EQ(beginDirection(2), std::nullopt);
  EXPECT_EQ(beginDirection(-2), std::nullopt);
}

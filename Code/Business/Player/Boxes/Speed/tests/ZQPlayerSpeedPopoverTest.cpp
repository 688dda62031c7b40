// The speed popover: the slider's scale and snapping, the stored default it writes, its controls,
// and how the box opens, closes and replaces the popover around the one controller view.
#include <gtest/gtest.h>

#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <cstdlib>

#include "Business/Player/Boxes/Speed/view/ZQPlayerSpeedPopBgView.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/UIKit/Label/ZQLabel.h"
#include "Foundation/UIKit/Popover/ZQPopover.h"
#include "SpeedTestSupport.h"

namespace {

using C = ZQPlayerSpeedViewController;

// Says no to every write of the default speed.
class VetoingObserver : public ZQPreferenceObserverProtocol {
 public:
  std::optional<bool> valueShouldChanged(const zq::platform::DefaultsValue&, const std::string&) override {
    return false;
  }
};

TEST(SpeedPopover, TheSliderChoosesTheSpeedAndTheStoredDefault) {
  struct Case {
    const char* name;
    int value;
    int64_t speedType;
    std::string heard, title;
    double stored;
    int knob;
  };
  const std::vector<Case> cases = {
      {"bottom", 0, 1, "0.10", "0.1x", 1, 0},
      {"normal speed", 200, 1, "1.00", "1.0x", 10, 200},
      {"double", 400, 1, "2.00", "2.0x", 20, 400},
      {"top", 600, 1, "6.00", "6.0x", 60, 600},
      {"between 1 and 2", 300, 1, "1.50", "1.5x", 15, 300},
      {"between 2 and 6", 500, 1, "4.00", "4.0x", 40, 500},
      {"130 snaps to the nearer 0.75", 130, 0, "0.75", "0.75x", 7.5, 150},
      {"130 without snapping", 130, 1, "0.65", "0.65x", 6.5, 130},
      {"the lowest part of the slider", 10, 1, "0.15", "0.15x", 1.5, 30},
      {"210 is 1.05, nearer to 1.0 than to 1.1", 210, 0, "1.00", "1.0x", 10, 200},
  };
  for (const auto& c : cases) {
    storeSpeedPreferences(10, "0.1", c.speedType);
    SpeedWindow w;
    w.prepare();
    w.openPopover();
    w.forgetHeard();
    QSlider* slider = w.box->controller()->speedSlider();
    ASSERT_TRUE(slider) << c.name;
    {
      // The knob starts elsewhere, so that the user's move is a change.
      const QSignalBlocker blocker(slider);
      slider->setValue(c.value == 0 ? 600 : 0);
    }
    slider->setValue(c.value);  // as a drag or click leaves it
    EXPECT_EQ(w.speedsHeard(), std::vector<std::string>{c.heard}) << c.name;
    EXPECT_EQ(w.box->speedBtn()->title().toStdString(), c.title) << c.name;
    EXPECT_NEAR(ZQPreference::defaults().doubleForKey(C::kDefaultMultipleSizeKey), c.stored, 1e-5) << c.name;
    EXPECT_EQ(slider->value(), c.knob) << c.name;
  }
}

TEST(SpeedPopover, AVetoedDefaultStillChangesTheSpeed) {
  storeSpeedPreferences(10, "0.1", 0);
  auto veto = std::make_shared<VetoingObserver>();
  ZQPreference::addObserver(veto, C::kDefaultMultipleSizeKey);
  SpeedWindow w;
  w.prepare();
  w.openPopover();
  w.forgetHeard();
  w.box->controller()->speedSlider()->setValue(300);
  EXPECT_EQ(w.speedsHeard(), std::vector<std::string>{"1.50"});
  EXPECT_EQ(ZQPreference::defaults().doubleForKey(C::kDefaultMultipleSizeKey), 10);
}

TEST(SpeedPopover, TheScaleMarksSitUnderTheKnobOfTheirSpeeds) {
  storeSpeedPreferences(10, "0.1", 0);
  SpeedWindow w;
  QWidget* view = w.box->controller()->view();
  QSlider* slider = w.box->controller()->speedSlider();
  ASSERT_TRUE(slider);
  EXPECT_EQ(slider->geometry(), QRect(5, 17, 30, 166));
  EXPECT_EQ(slider->orientation(), Qt::Vertical);
  EXPECT_EQ(slider->maximum(), 600);
  const auto& marks = w.box->controller()->speedMarks();
  ASSERT_EQ(marks.size(), 25u);
  // Marks 0 to 8 stand for 0.1 and the quarters up to 2.0, the pairs after them for the halves up to 6.0.
  const std::vector<std::pair<int, float>> marked = {{0, 0.1f}, {4, 1.0f}, {8, 2.0f}, {10, 2.5f}, {24, 6.0f}};
  for (const auto& [index, speed] : marked) {
    const QRect mark = marks[index]->geometry();
    EXPECT_EQ(mark.size(), QSize(5, 1)) << index;
    EXPECT_EQ(mark.left(), 25) << index;
    // The knob's centre for the speed, from the slider's own style.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = Qt::Vertical;
    option.minimum = 0;
    option.maximum = 600;
    option.sliderPosition = C::sliderValueForSpeed(speed);
    option.sliderValue = option.sliderPosition;
    option.upsideDown = true;  // a vertical slider has its minimum at the bottom
    const QRect knob = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    const int knobCentre = slider->y() + knob.center().y();
    EXPECT_LE(std::abs(mark.center().y() - knobCentre), 2) << "mark " << index;
  }
  // Two marks share a place from the tenth on.
  EXPECT_EQ(marks[10]->geometry(), marks[11]->geometry());
  // The labels beside the slider, bottom to top.
  std::vector<std::string> labels;
  for (auto* label : view->findChildren<ZQLabel*>()) labels.push_back(label->stringValue().toStdString());
  EXPECT_EQ(labels, (std::vector<std::string>{"0.1x", "1.0x", "2.0x", "6.0x"}));
}

TEST(SpeedPopover, OpensAndClosesAroundOneControllerView) {
  storeSpeedPreferences(15, "0.1", 0);
  SpeedWindow w;
  w.prepare();
  w.box->controller()->applySpeed(3.0f);  // a key or the wheel changed it before the first opening
  w.forgetHeard();

  w.openPopover();
  ZQPopover* first = w.box->popover();
  ASSERT_TRUE(first);
  EXPECT_TRUE(w.box->isPopoverShown());
  QPointer<QWidget> view = w.box->controller()->view();
  EXPECT_EQ(view->parentWidget(), first);
  EXPECT_EQ(view->size(), QSize(90, 200));
  EXPECT_TRUE(w.speedsHeard().empty()) << "the first opening keeps the speed in force";
  EXPECT_EQ(w.box->speedBtn()->title(), "3.0x");
  EXPECT_EQ(w.box->controller()->speedSlider()->value(), 450) << "the knob shows the speed in force";
  auto backgrounds = first->findChildren<ZQPlayerSpeedPopBgView*>(Qt::FindDirectChildrenOnly);
  ASSERT_EQ(backgrounds.size(), 1u);
  EXPECT_EQ(backgrounds.front()->geometry(), first->rect());
  const auto children = first->children();
  EXPECT_LT(children.indexOf(backgrounds.front()), children.indexOf(view.data())) << "the background lies under the view";

  // The button closes the popover it opened.
  QPointer<ZQPopover> closed = first;
  w.box->togglePopover(w.box->speedBtn());
  EXPECT_FALSE(w.box->isPopoverShown());
  EXPECT_FALSE(w.box->popover());
  EXPECT_TRUE(closed.isNull());
  EXPECT_FALSE(view.isNull()) << "the controller's view outlives its popover";

  // Closed by a click elsewhere, it stays until the next click replaces it.
  w.forgetHeard();
  w.openPopover();
  QPointer<ZQPopover> second = w.box->popover();
  second->hide();
  EXPECT_FALSE(w.box->isPopoverShown());
  w.openPopover();
  EXPECT_TRUE(second.isNull());
  ZQPopover* third = w.box->popover();
  ASSERT_TRUE(third);
  EXPECT_TRUE(third->isShown());
  EXPECT_EQ(w.box->controller()->view(), view.data()) << "the view is built once";
  EXPECT_EQ(view->parentWidget(), third);
  EXPECT_TRUE(view->isVisibleTo(third));
  EXPECT_TRUE(w.speedsHeard().empty()) << "later openings keep the speed";
  EXPECT_EQ(third->findChildren<ZQPlayerSpeedPopBgView*>(Qt::FindDirectChildrenOnly).size(), 1u);
}

TEST(SpeedPopover, TheWheelOverThePopoverStepsTheSpeedNotTheSlider) {
  storeSpeedPreferences(10, "0.1", 0);
  SpeedWindow w;
  w.prepare();
  w.openPopover();
  QSlider* slider = w.box->controller()->speedSlider();
  const int32_t volumeBefore = w.volume->value();
  w.forgetHeard();
  QWheelEvent event(QPointF(10, 10), slider->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(slider, &event);
  EXPECT_EQ(w.speedsHeard(), std::vector<std::string>{"1.10"});
  EXPECT_EQ(slider->value(), 220);
  EXPECT_EQ(ZQPreference::defaults().doubleForKey(C::kDefaultMultipleSizeKey), 10) << "the wheel chooses no default";
  EXPECT_EQ(w.volume->value(), volumeBefore);
}

}  // namespace

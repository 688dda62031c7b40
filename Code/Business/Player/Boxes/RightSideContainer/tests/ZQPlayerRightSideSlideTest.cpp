// Slides on a manual clock: eased steps, the end state, and one slide taking over from another.
#include <gtest/gtest.h>

#include <QWidget>

#include "Business/Player/Boxes/RightSideContainer/ZQPlayerRightSideLayouts.h"
#include "Business/Player/Boxes/RightSideContainer/ZQPlayerRightSideSlide.h"
#include "RightSidePanelTestSupport.h"

using namespace std::chrono_literals;
using Timing = ZQPlayerRightSideSlide::Timing;

TEST(RightSideSlide, TimingCurves) {
  for (Timing timing : {Timing::EaseIn, Timing::EaseOut}) {
    EXPECT_DOUBLE_EQ(ZQPlayerRightSideSlide::eased(timing, 0), 0);
    EXPECT_DOUBLE_EQ(ZQPlayerRightSideSlide::eased(timing, 1), 1);
    double previous = 0;
    for (int i = 1; i <= 20; ++i) {
      const double value = ZQPlayerRightSideSlide::eased(timing, i / 20.0);
      EXPECT_GE(value, previous);
      previous = value;
    }
  }
  // Ease-in starts slowly, ease-out ends slowly.
  EXPECT_LT(ZQPlayerRightSideSlide::eased(Timing::EaseIn, 0.25), 0.25);
  EXPECT_GT(ZQPlayerRightSideSlide::eased(Timing::EaseOut, 0.75), 0.75);
}

TEST(RightSideSlide, StepsOnTheClockAndCompletesAfterTheLastValue) {
  ManualSlideClock clock;
  std::vector<double> values;
  int completions = 0;
  double valueAtCompletion = -1;
  new ZQPlayerRightSideSlide(
      nullptr, 300, 0, Timing::EaseIn, 250ms, [&](double v) { values.push_back(v); },
      [&] {
        ++completions;
        valueAtCompletion = values.empty() ? -1 : values.back();
      });
  ASSERT_EQ(ZQPlayerRightSideSlide::running().size(), 1u);
  clock.advance(125ms);
  ASSERT_EQ(values.size(), 1u);
  EXPECT_GT(values[0], 0);
  EXPECT_LT(values[0], 300);
  EXPECT_EQ(completions, 0);
  clock.advance(125ms);
  EXPECT_EQ(completions, 1);
  EXPECT_DOUBLE_EQ(valueAtCompletion, 0);
  EXPECT_TRUE(ZQPlayerRightSideSlide::running().empty());
  clock.advance(100ms);
  EXPECT_EQ(completions, 1);
}

TEST(RightSideSlide, ConstraintSlideIsTakenOverByALaterChange) {
  ManualSlideClock clock;
  QWidget flip;
  flip.resize(1000, 700);
  flip.show();
  auto* view = new QWidget(&flip);
  auto* constraint = new ZQPlayerRightSideConstraint(view, &flip, 300, 300);
  EXPECT_EQ(view->geometry(), QRect(1000, 0, 300, 640));

  std::vector<std::string> journal;
  constraint->animateConstant(0, Timing::EaseIn, [&] { journal.push_back("in"); });
  clock.advance(100ms);
  const int midway = view->x();
  EXPECT_GT(midway, 700);
  EXPECT_LT(midway, 1000);

  // A second slide ends the first where it stands (its completion still runs) and moves on.
  constraint->animateConstant(300, Timing::EaseOut, [&] { journal.push_back("out"); });
  EXPECT_EQ(journal, std::vector<std::string>{"in"});
  EXPECT_EQ(view->x(), midway);
  clock.advance(300ms);
  EXPECT_EQ(journal, (std::vector<std::string>{"in", "out"}));
  EXPECT_EQ(view->geometry(), QRect(1000, 0, 300, 640));

  // A plain assignment also takes over; finishing jumps to the end.
  constraint->animateConstant(0, Timing::EaseIn, [&] { journal.push_back("in2"); });
  constraint->setConstant(50);
  EXPECT_EQ(journal.back(), "in2");
  EXPECT_EQ(view->x(), 750);
  constraint->animateConstant(0, Timing::EaseIn, [&] { journal.push_back("in3"); });
  ZQPlayerRightSideSlide::finishAll();
  EXPECT_EQ(journal.back(), "in3");
  EXPECT_EQ(view->geometry(), QRect(700, 0, 300, 640));

  // The constraint follows its layer.
  flip.resize(800, 500);
  EXPECT_EQ(view->geometry(), QRect(500, 0, 300, 440));
}

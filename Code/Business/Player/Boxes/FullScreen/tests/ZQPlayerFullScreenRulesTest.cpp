// The arithmetic of full screen: keys, size limits, scale steps with their even height change,
// the size that fits a new video, and when a new window shape counts as a new aspect.
#include <gtest/gtest.h>

#include <cmath>

#include "Business/Player/Boxes/FullScreen/ZQPlayerFullScreenRules.h"

namespace Rules = ZQPlayerFullScreenRules;

namespace {

TEST(FullScreenRules, FourKeyListsAreRecognisedExactly) {
  using Codes = std::vector<std::uint16_t>;
  struct Case {
    Codes codes;
    Rules::KeyAction action;
  };
  const std::vector<Case> cases = {
      {{53}, Rules::KeyAction::exitFullScreen},  {{55, 36}, Rules::KeyAction::enterFullScreen},
      {{55, 24}, Rules::KeyAction::grow},        {{55, 27}, Rules::KeyAction::shrink},
      {{36}, Rules::KeyAction::none},            {{55, 53}, Rules::KeyAction::none},
      {{56, 55, 24}, Rules::KeyAction::none},    {{}, Rules::KeyAction::none},
  };
  for (const auto& c : cases) EXPECT_EQ(Rules::keyAction(c.codes), c.action) << c.codes.size();
}

TEST(FullScreenRules, SizeLimitsKeepTheAspectBetweenTheMinimumAndTheScreen) {
  const QSizeF minimum(500, 281);
  const QSizeF screen(1600, 1000);
  struct Case {
    const char* name;
    QSizeF size;
    QSizeF min, max;
  };
  const std::vector<Case> cases = {
      // 16:9 is a little narrower than the minimum's 500:281 and wider than the screen's 16:10.
      {"wide video", {1920, 1080}, {500, 500 * 9.0 / 16.0}, {1920, 1080}},
      {"small wide video", {960, 540}, {500, 500 * 9.0 / 16.0}, {1000 * 16.0 / 9.0, 1000}},
      {"wider video", {1200, 300}, {281 * 4.0, 281}, {4000, 1000}},
      {"tall video", {540, 960}, {500, 500 / (540.0 / 960.0)}, {1600, 1600 / (540.0 / 960.0)}},
      {"zero height", {960, 0}, {500, 281}, {1600, 1000}},
      {"zero width reaching nothing", {0, 0}, {500, 281}, {1600, 1000}},
      {"as high as the screen", {800, 1000}, {500, 500 / 0.8}, {800, 1000}},
  };
  for (const auto& c : cases) {
    const auto limits = Rules::sizeLimits(c.size, minimum, screen);
    EXPECT_NEAR(limits.minSize.width(), c.min.width(), 1e-9) << c.name;
    EXPECT_NEAR(limits.minSize.height(), c.min.height(), 1e-9) << c.name;
    EXPECT_NEAR(limits.maxSize.width(), c.max.width(), 1e-9) << c.name;
    EXPECT_NEAR(limits.maxSize.height(), c.max.height(), 1e-9) << c.name;
    EXPECT_TRUE(std::isfinite(limits.minSize.width()) && std::isfinite(limits.maxSize.height())) << c.name;
  }
  const auto noMinimum = Rules::sizeLimits({960, 540}, QSizeF(0, 0), screen);
  EXPECT_EQ(noMinimum.minSize, QSizeF(0, 0)) << "a minimum without area cannot be covered and stays";
}

TEST(FullScreenRules, AScaleStepGrowsBothSidesAndChangesTheHeightByAnEvenAmount) {
  const std::optional<QSizeF> min = QSizeF(500, 281);
  const std::optional<QSizeF> max = QSizeF(1600, 900);
  struct Case {
    const char* name;
    QRectF frame;
    double step;
    QRectF expected;
  };
  const std::vector<Case> cases = {
      // W = 1000 + 2 * floor(20) = 1040; ceil(1040 / 1.777...) = 585; 585 - 562 = 23, odd: 584.
      {"grow", {100, 100, 1000, 562}, 0.02, {80, 89, 1040, 584}},
      // W = 1000 - 40 = 960; ceil(540) = 540; change -22, even.
      {"shrink", {100, 100, 1000, 562}, -0.02, {120, 111, 960, 540}},
      {"beyond the maximum takes the maximum", {0, 0, 1580, 889}, 0.02, {-10, -5.5, 1600, 900}},
      {"below the minimum takes the minimum", {0, 0, 505, 284}, -0.02, {2.5, 1.5, 500, 281}},
  };
  for (const auto& c : cases) {
    const auto frame = Rules::scaledWindowFrame(c.frame, c.step, 16.0 / 9.0, min, max);
    ASSERT_TRUE(frame) << c.name;
    EXPECT_EQ(*frame, c.expected) << c.name;
  }
  EXPECT_FALSE(Rules::scaledWindowFrame({0, 0, 1000, 562}, 0.02, 16.0 / 9.0, std::nullopt, max)) << "no limits yet";
  EXPECT_FALSE(Rules::scaledWindowFrame({0, 0, 1000, 562}, 0.02, 0.0, min, max)) << "no usable aspect";
  EXPECT_EQ(Rules::evenHeight(585, 562), 584);
  EXPECT_EQ(Rules::evenHeight(540, 563), 541) << "an odd shrink moves one point toward no change";
  EXPECT_EQ(Rules::evenHeight(600, 560), 600);
}

TEST(FullScreenRules, ANewVideoFitsTheWindowWidthTheScreenAndTheMinimum) {
  const QSizeF screen(1600, 1000);
  const QSizeF minimum(500, 281);
  struct Case {
    const char* name;
    QSizeF frame;
    double aspect;
    bool fullScreen;
    QSizeF expected;
  };
  const std::vector<Case> cases = {
      // ceil(1000 / 1.777...) = 563; 563 - 600 = -37, odd: 564.
      {"1920x1080 in a 1000 wide window", {1000, 600}, 1920.0 / 1080.0, false, {1000, 564}},
      {"already an even change", {1000, 601}, 1920.0 / 1080.0, false, {1000, 563}},
      {"tall video fitted to the screen's height", {1000, 600}, 9.0 / 16.0, false, {}},
      {"full screen takes the screen's width", {1000, 600}, 2.0, true, {1600, 800}},
      {"a tiny window covers the minimum at its own shape", {300, 200}, 4.0 / 3.0, false, {500, 500 * 224.0 / 300.0}},
  };
  for (const auto& c : cases) {
    const QSizeF size = Rules::adaptedWindowSize(c.frame, c.aspect, c.fullScreen, screen, minimum);
    if (std::string(c.name).rfind("tall", 0) == 0) {
      EXPECT_EQ(size.height(), 1000) << c.name;
      EXPECT_NEAR(size.width() / size.height(), 1000.0 / 1778.0, 1e-9) << c.name;
      continue;
    }
    EXPECT_EQ(size, c.expected) << c.name;
  }
  EXPECT_EQ(Rules::centredFrame({100, 100, 1000, 600}, {1000, 564}), QRectF(100, 118, 1000, 564));
}

TEST(FullScreenRules, AnAspectChangesOnlyBeyondOneHundredth) {
  struct Case {
    double stored, candidate;
    bool changed;
  };
  const std::vector<Case> cases = {
      {16.0 / 9.0, 1.78, false},   // 178 and 178
      {16.0 / 9.0, 1.7651, false},  // 178 and 177
      {16.0 / 9.0, 1.764, true},   // 178 and 176
      {1.0, 1.0101, false},        {1.0, 1.0151, true},
  };
  for (const auto& c : cases) EXPECT_EQ(Rules::aspectChanged(c.stored, c.candidate), c.changed) << c.candidate;
  EXPECT_FALSE(Rules::aspectOf({1000, 0})) << "a zero height has no aspect";
  EXPECT_FALSE(Rules::aspectOf({0, 500}));
  EXPECT_DOUBLE_EQ(*Rules::aspectOf({1600, 900}), 16.0 / 9.0);
}

}  // namespace

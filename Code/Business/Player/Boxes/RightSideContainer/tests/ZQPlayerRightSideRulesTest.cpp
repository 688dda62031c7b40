// Width keys and clamps, panel and button geometry, button images and button decisions.
#include <gtest/gtest.h>

#include "Business/Player/Boxes/RightSideContainer/ZQPlayerRightSideRules.h"

namespace R = ZQPlayerRightSideRules;

TEST(RightSideRules, WidthKeysOfTheThreeViews) {
  EXPECT_EQ(R::widthKey("PlayList"), "kPlayListViewWidthKey");
  EXPECT_EQ(R::widthKey("BTTaskList"), "kBTTaskListViewWidthKey");
  EXPECT_EQ(R::widthKey("MediaSetting"), "kMediaSettingViewWidthKey");
}

TEST(RightSideRules, ClampOnShowAndOnDrag) {
  struct Case {
    double width;
    double minWidth;  // only for the drag
    double window;
    double onShow;
    double onDrag;
  };
  const Case cases[] = {
      {300, 230, 1200, 300, 300},  // fits
      {800, 230, 1200, 600, 600},  // upper bound 600
      {500, 230, 600, 400, 400},   // two thirds of the window
      {300, 230, 300, 200, 200},   // window bound comes last, below the lower bound
      {100, 230, 1200, 230, 230},  // lower bound on show is 230
      {100, 450, 1200, 230, 450},  // on drag the view's own minimum
      {450, 450, 675, 450, 450},   // task list exactly fits at 675
      {450, 450, 600, 400, 400},   // task list below 675: two thirds
      {-20, 300, 900, 230, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width << " window " << c.window);
    EXPECT_DOUBLE_EQ(R::clampOnShow(c.width, c.window), c.onShow);
    EXPECT_DOUBLE_EQ(R::clampOnDrag(c.width, c.minWidth, c.window), c.onDrag);
  }
  EXPECT_DOUBLE_EQ(R::dragWidth(1000, 600), 398);
}

TEST(RightSideRules, PanelAndButtonGeometry) {
  const QRectF flip(0, 0, 1000, 700);
  // Shown: flush with the right edge, from the top to 60 above the bottom.
  EXPECT_EQ(R::contentViewRect(flip, 300, 0), QRectF(700, 0, 300, 640));
  // Parked: just outside the right edge.
  EXPECT_EQ(R::contentViewRect(flip, 300, 300), QRectF(1000, 0, 300, 640));
  EXPECT_EQ(R::contentViewRect(flip, 300, 120), QRectF(820, 0, 300, 640));

  // The two buttons form one column: the entrance ends at the layer's vertical centre.
  const QRectF rest = R::entranceRestRect(flip);
  EXPECT_EQ(rest, QRectF(969, 288, 31, 62));
  EXPECT_DOUBLE_EQ(rest.bottom(), flip.center().y());
  EXPECT_EQ(R::downloadRect(rest), QRectF(969, 350, 31, 50));
  EXPECT_EQ(R::entranceFollowingRect(QRectF(700, 0, 300, 640), flip), QRectF(669, 288, 31, 62));
}

TEST(RightSideRules, ResizeStripIsHalfOpen) {
  const QRectF strip = R::resizeStrip(QRectF(700, 0, 300, 640));
  EXPECT_EQ(strip, QRectF(696, 0, 4, 640));
  struct Case {
    QPointF point;
    bool inside;
  };
  const Case cases[] = {
      {{696, 0}, true},  {{699.9, 639.9}, true}, {{700, 10}, false},
      {{695.9, 10}, false}, {{698, 640}, false},  {{698, -0.1}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.x() << "," << c.point.y());
    EXPECT_EQ(R::containsHalfOpen(strip, c.point), c.inside);
  }
  // A click on the strip (its left edge included) or right of it does not close a resizable panel.
  EXPECT_FALSE(R::isOnResizeSide(695.9, 1000, 300));
  EXPECT_TRUE(R::isOnResizeSide(696, 1000, 300));
  EXPECT_TRUE(R::isOnResizeSide(999, 1000, 300));
}

TEST(RightSideRules, ButtonImages) {
  struct Case {
    bool showing;
    std::optional<std::string> current;
    std::optional<std::string> entrance;
    std::optional<std::string> download;
  };
  const Case cases[] = {
      {false, std::nullopt, "playlist_entrance", "download_entrance"},
      {false, "PlayList", "playlist_entrance", "download_entrance"},
      {true, std::nullopt, std::nullopt, std::nullopt},
      {true, "PlayList", "playlist_entrance_sel", std::nullopt},
      {true, "BTTaskList", std::nullopt, "download_entrance_sel"},
      {true, "MediaSetting", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.showing << " " << c.current.value_or("-"));
    const auto images = R::entranceImages(c.showing, c.current);
    EXPECT_EQ(images.entrance, c.entrance);
    EXPECT_EQ(images.download, c.download);
  }
}

TEST(RightSideRules, ButtonDecisions) {
  using A = R::ButtonAction;
  struct Case {
    bool registered;
    bool registeredIsShowing;
    std::optional<std::string> current;
    A action;
  };
  const Case cases[] = {
      {false, false, std::nullopt, A::None},
      {false, false, "BTTaskList", A::None},
      {true, false, std::nullopt, A::ShowAnimated},
      {true, true, "PlayList", A::HideAnimated},
      {true, false, "PlayList", A::ShowAnimated},  // sliding in: asks to show the current view again
      {true, false, "BTTaskList", A::ShowAtOnce},
      {true, false, "MediaSetting", A::ShowAtOnce},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.registered << c.registeredIsShowing << " " << c.current.value_or("-"));
    EXPECT_EQ(R::buttonAction("PlayList", c.registered, c.registeredIsShowing, c.current), c.action);
  }
}

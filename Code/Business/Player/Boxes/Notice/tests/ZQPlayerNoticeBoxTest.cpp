// Notices in a real window's drop layer: placed 80 above the bottom and 16 in from both sides,
// at most two lines, shown at once and faded after two seconds from the latest notice.
#include <gtest/gtest.h>

#include <QTest>

#include "Business/Player/Boxes/FloatingMenu/tests/SurfaceTestSupport.h"
#include "Business/Player/Boxes/Notice/ZQPlayerNoticeBox.h"

namespace {

TEST(Notice, TheTextSitsAboveTheBottomInsideTheSidesAndKeepsToTwoLines) {
  SurfaceWindow window;
  auto box = window.make<ZQPlayerNoticeBox>();
  box->boxLoadView();
  ASSERT_NE(box->notiText(), nullptr);
  EXPECT_EQ(box->notiText()->parentWidget(), window.ui->flipLayout.data()) << "notices lie on the top layer";
  EXPECT_TRUE(box->notiText()->testAttribute(Qt::WA_TransparentForMouseEvents)) << "drops and clicks pass through";

  box->showNotice("Subtitles need a video");
  const QRect layer = window.ui->flipLayout->rect();
  const QRect one = box->notiText()->geometry();
  EXPECT_EQ(one.left(), 16);
  EXPECT_EQ(layer.right() - one.right(), 16);
  EXPECT_EQ(layer.height() - (one.y() + one.height()), 80);
  EXPECT_DOUBLE_EQ(box->notiAlpha(), 1.0);

  QString longText;
  for (int i = 0; i < 200; ++i) longText += "word ";
  box->showNotice(longText);
  const int twoLines = box->notiText()->fontMetrics().lineSpacing() * 2;
  EXPECT_LE(box->notiText()->height(), twoLines) << "a long text is cut after the second line";
  EXPECT_GT(box->notiText()->height(), twoLines / 2);
  EXPECT_EQ(layer.height() - (box->notiText()->y() + box->notiText()->height()), 80);
}

TEST(Notice, ANewNoticeRestartsTheWaitAndTheFadeEndsInvisible) {
  SurfaceWindow window;
  auto box = window.make<ZQPlayerNoticeBox>();
  box->boxLoadView();
  box->showNotice("first");
  ASSERT_TRUE(box->isDismissPending());
  box->showNotice("second");
  EXPECT_EQ(box->notiText()->text(), "second");
  EXPECT_TRUE(box->isDismissPending()) << "one pending fade, for the latest notice";

  // The fade runs when the wait is over; the text stays, invisible, until the next notice.
  box->dismissNoti();
  ASSERT_TRUE(QTest::qWaitFor([&] { return box->notiAlpha() == 0.0; }, 5000));
  EXPECT_EQ(box->notiText()->text(), "second");
  EXPECT_FALSE(box->isDismissPending());

  // A notice during or after a fade shows at once.
  box->showNotice("third");
  EXPECT_DOUBLE_EQ(box->notiAlpha(), 1.0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return box->notiAlpha() == 0.0; }, 10000)) << "the notice never faded by itself";
}

TEST(Notice, ANoticeBeforeTheViewLoadedIsDropped) {
  SurfaceWindow window;
  auto box = window.make<ZQPlayerNoticeBox>();
  box->showNotice("too early");
  EXPECT_EQ(box->notiText(), nullptr);
  EXPECT_FALSE(box->isDismissPending());
}

}  // namespace

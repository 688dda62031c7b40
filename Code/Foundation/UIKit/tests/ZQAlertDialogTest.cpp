// Alerts (titles, buttons in order, answers) and the two-button dialog (sizing, layout, clicks).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "Foundation/UIKit/Alert/ZQAlert.h"
#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/UIKit/Dialog/ZQDialog.h"
#include "Foundation/UIKit/Dialog/ZQDialogController.h"
#include "Foundation/UIKit/Dialog/ZQDialogSizing.h"
#include "Foundation/UIKit/Dialog/ZQDialogView.h"
#include "Foundation/UIKit/Scene/ZQSceneRegistry.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/UIKit/Text/ZQTextLayout.h"
#include "Foundation/UIKit/TextField/ZQTextField.h"
#include "Foundation/Util/Extensions/NSWindowUtil.h"
#include "UIKitTestApp.h"

namespace {

// Acts on the next modal alert once it runs.
void onNextAlert(std::function<void(QMessageBox*)> act) {
  QTimer::singleShot(0, [act] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    act(box);
  });
}

QAbstractButton* buttonTitled(QMessageBox* box, const QString& title) {
  for (auto* b : box->buttons())
    if (b->text() == title) return b;
  return nullptr;
}

}  // namespace

TEST(ZQAlert, BuiltInTitles) {
  uikitTestApp();
  EXPECT_EQ(ZQAlert::defaultTitle(ZQAlertStyle::warning), QString::fromUtf8("警告"));
  EXPECT_EQ(ZQAlert::defaultTitle(ZQAlertStyle::informational), QString::fromUtf8("提示"));
  EXPECT_EQ(ZQAlert::defaultTitle(ZQAlertStyle::critical), QString::fromUtf8("错误"));
  EXPECT_EQ(ZQAlert::defaultTitle(static_cast<ZQAlertStyle>(7)), QString());
  EXPECT_EQ(ZQAlert::confirmTitle(), QString::fromUtf8("确认"));
  EXPECT_EQ(ZQAlert::cancelTitle(), QString::fromUtf8("取消"));
}

TEST(ZQAlert, NoticeHeadingAndSingleButton) {
  uikitTestApp();
  auto untitled = ZQAlert::makeNotice(std::nullopt, "disk full", ZQAlertStyle::critical);
  EXPECT_EQ(untitled->text(), QString::fromUtf8("错误"));
  EXPECT_EQ(untitled->informativeText(), "disk full");
  EXPECT_EQ(untitled->icon(), QMessageBox::Critical);
  EXPECT_EQ(untitled->buttons().size(), 1);
  auto titled = ZQAlert::makeNotice(QString("Oops"), "m", ZQAlertStyle::warning);
  EXPECT_EQ(titled->text(), "Oops");

  bool closed = false;
  onNextAlert([&](QMessageBox* box) {
    closed = true;
    box->buttons().first()->click();
  });
  ZQAlert::show(std::nullopt, "gone", ZQAlertStyle::informational);
  EXPECT_TRUE(closed);
}

TEST(ZQAlert, ConfirmationButtonsInOrderWithEmptyTexts) {
  uikitTestApp();
  auto box = ZQAlert::makeConfirmation(std::nullopt, std::nullopt);
  EXPECT_EQ(box->text(), QString());
  EXPECT_EQ(box->informativeText(), QString());
  const auto buttons = box->buttons();
  ASSERT_EQ(buttons.size(), 2);
  EXPECT_EQ(buttons[0]->text(), ZQAlert::confirmTitle());
  EXPECT_EQ(buttons[1]->text(), ZQAlert::cancelTitle());
  EXPECT_EQ(box->defaultButton(), buttons[0]);
  EXPECT_EQ(box->escapeButton(), buttons[1]);
}

TEST(ZQAlert, OnlyConfirmAnswersTrueAndTheCompletionRunsBeforeReturn) {
  uikitTestApp();
  struct Case {
    const char* name;
    std::function<void(QMessageBox*)> act;
    bool expected;
  } cases[] = {
      {"confirm", [](QMessageBox* b) { buttonTitled(b, ZQAlert::confirmTitle())->click(); }, true},
      {"cancel", [](QMessageBox* b) { buttonTitled(b, ZQAlert::cancelTitle())->click(); }, false},
      {"escape", [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Escape); }, false},
      {"return", [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Return); }, true},
  };
  for (const auto& c : cases) {
    std::optional<bool> answer;
    onNextAlert(c.act);
    ZQAlert::confirm(QString("Reset shortcuts?"), std::nullopt, [&](bool ok) { answer = ok; });
    ASSERT_TRUE(answer.has_value()) << c.name;
    EXPECT_EQ(*answer, c.expected) << c.name;
  }
}

TEST(ZQDialogSizing, HeightsCapTheTextsByLines) {
  uikitTestApp();
  const QFont mf = ZQDialogSizing::messageFont();
  const double lineOf = ZQTextLayout::oneLineSize("w", mf).height();
  const int oneLine = static_cast<int>(lineOf);
  QString wide = "w";
  while (ZQTextLayout::oneLineSize(wide, mf).width() < 500) wide += "w";
  // Three lines by the wrapped estimate, capped at two.
  EXPECT_EQ(NSWindowUtil::textHeight(wide.toStdString(), mf, 220), static_cast<int>(3 * lineOf));
  EXPECT_EQ(ZQDialogSizing::messageHeight(wide), static_cast<int>(2 * lineOf));
  EXPECT_EQ(ZQDialogSizing::messageHeight("short"), oneLine);

  const QFont df = ZQDialogSizing::detailFont();
  EXPECT_EQ(ZQDialogSizing::detailHeight(QString("detail ").repeated(80)),
            static_cast<int>(3 * ZQTextLayout::oneLineSize("d", df).height()));

  EXPECT_EQ(ZQDialogSizing::height("T", wide, "d"),
            ZQDialogSizing::titleHeight("T") + ZQDialogSizing::messageHeight(wide) + ZQDialogSizing::detailHeight("d") + 120);
}

TEST(ZQDialogSizing, FramesOfTheParts) {
  const auto f = ZQDialogSizing::frames(QSizeF(300, 200), 19, 34, 15);
  EXPECT_EQ(f.title, QRectF(10, 10, 280, 19));
  EXPECT_EQ(f.message, QRectF(40, 39, 220, 34));
  EXPECT_EQ(f.detail, QRectF(60, 83, 180, 15));
  EXPECT_EQ(f.leftButton, QRectF(30, 140, 100, 40));
  EXPECT_EQ(f.rightButton, QRectF(170, 140, 100, 40));
}

namespace {
// The window of the open dialog, if any.
QWidget* openDialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->findChild<ZQDialogView*>()) return w;
  return nullptr;
}
ZQDialogView* viewOf(QWidget* window) { return window->findChild<ZQDialogView*>(); }
}  // namespace

TEST(ZQDialog, ShowsFloatingCentredAndSizedToItsTexts) {
  uikitTestApp();
  ZQDialog::show("Magnet timed out", "The link could not be parsed in time.", "Try again later.", "Cancel", "Retry",
                 nullptr, nullptr);
  QPointer<QWidget> dialog = openDialog();
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::FramelessWindowHint));  // no close button
  const int h = ZQDialogSizing::height("Magnet timed out", "The link could not be parsed in time.", "Try again later.");
  EXPECT_EQ(dialog->size(), QSize(300, h));
  const QPointF offCentre = QRectF(dialog->geometry()).center() -
                            QRectF(QGuiApplication::primaryScreen()->availableGeometry()).center();
  EXPECT_LE(offCentre.manhattanLength(), 1.0);  // within the rounding to whole pixels

  ZQDialogView* view = viewOf(dialog);
  EXPECT_EQ(view->size(), QSize(300, h));
  EXPECT_EQ(view->title()->stringValue(), "Magnet timed out");
  EXPECT_TRUE(view->title()->font().bold());
  EXPECT_EQ(view->title()->font().pixelSize(), 16);
  EXPECT_EQ(view->message()->textStyle().color, ZQUIKitStyle::colorFromHex("#B3FFFFFF"));
  EXPECT_EQ(view->message()->textStyle().maximumNumberOfLines, 2);
  EXPECT_EQ(view->detail()->textStyle().maximumNumberOfLines, 3);
  EXPECT_EQ(view->leftButton()->title(), "Cancel");
  EXPECT_EQ(view->rightButton()->title(), "Retry");
  EXPECT_LT(view->leftButton()->x(), view->rightButton()->x());
  EXPECT_EQ(view->leftButton()->geometry(), QRect(30, h - 60, 100, 40));
  EXPECT_EQ(view->rightButton()->cell().normalBackgroundColor, ZQUIKitStyle::colorFromHex("#FF2E6DFF"));

  // No closures: a click still closes the dialog.
  QTest::mouseClick(view->leftButton(), Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(dialog);
}

TEST(ZQDialog, TheSceneBuildsControllerAndContent) {
  uikitTestApp();
  ZQDialog::registerScene();
  auto controller = std::dynamic_pointer_cast<ZQDialogController>(ZQSceneRegistry::instantiate("ZQDialogController"));
  ASSERT_TRUE(controller);
  auto content = std::dynamic_pointer_cast<ZQDialogViewController>(controller->contentViewController());
  ASSERT_TRUE(content);
  ASSERT_NE(content->dialogView(), nullptr);
  EXPECT_EQ(controller->window()->size(), QSize(300, 220));
}

TEST(ZQDialog, SeveralDialogsAreIndependent) {
  uikitTestApp();
  ZQDialog::show("a", "m", "d", "No", "Yes", nullptr, nullptr);
  ZQDialog::show("b", "m", "d", "No", "Yes", nullptr, nullptr);
  std::vector<QPointer<QWidget>> open;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->findChild<ZQDialogView*>()) open.emplace_back(w);
  ASSERT_EQ(open.size(), 2u);
  QTest::mouseClick(viewOf(open[0])->rightButton(), Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(open[0]);
  ASSERT_TRUE(open[1]);
  EXPECT_TRUE(open[1]->isVisible());
  QTest::mouseClick(viewOf(open[1])->leftButton(), Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(open[1]);
}

TEST(ZQDialog, EachButtonRunsItsClosureBeforeClosing) {
  uikitTestApp();
  for (bool right : {false, true}) {
    std::vector<std::string> calls;
    ZQDialog::show(
        "t", "m", "d", "No", "Yes", [&] { calls.push_back(openDialog() ? "cancel-open" : "cancel-closed"); },
        [&] { calls.push_back(openDialog() ? "confirm-open" : "confirm-closed"); });
    QPointer<QWidget> dialog = openDialog();
    ASSERT_TRUE(dialog);
    ZQDialogView* view = viewOf(dialog);
    QTest::mouseClick(right ? view->rightButton() : view->leftButton(), Qt::LeftButton);
    EXPECT_EQ(calls, std::vector<std::string>{right ? "confirm-open" : "cancel-open"});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialog);
  }
}

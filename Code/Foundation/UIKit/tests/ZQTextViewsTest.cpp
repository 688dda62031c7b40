// Labels, text fields, the centred cell, the hyperlink field and the image views.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QtMath>
#include <algorithm>

#include "Foundation/UIKit/ImageView/ZQImageView.h"
#include "Foundation/UIKit/Label/HyperlinkTextField.h"
#include "Foundation/UIKit/Label/ZQLabel.h"
#include "Foundation/UIKit/Label/ZQVerticallyCenteredTextFieldCell.h"
#include "Foundation/UIKit/TextField/ZQTextField.h"
#include "UIKitTestApp.h"

class ZQTextViewsTest : public ::testing::Test {
 protected:
  void SetUp() override { uikitTestApp(); }
};

TEST_F(ZQTextViewsTest, TextNoneShowsEmptyAndReadsBackNone) {
  ZQLabel label;
  label.setText(QString("hello"));
  label.setText(std::nullopt);
  EXPECT_FALSE(label.text().has_value());
  EXPECT_EQ(label.stringValue(), QString());

  ZQTextField field;
  field.setText(QString("typed"));
  field.setText(std::nullopt);
  EXPECT_FALSE(field.text().has_value());
  EXPECT_EQ(field.stringValue(), QString());
}

TEST_F(ZQTextViewsTest, TypingChangesTheStringNotTheSetText) {
  QWidget host;
  auto* field = new ZQTextField(&host);
  field->setGeometry(0, 0, 200, 24);
  host.show();
  field->setText(QString("a"));
  field->setFocus();
  QTest::keyClicks(field, "bc");
  EXPECT_EQ(field->stringValue(), "abc");
  EXPECT_EQ(field->text(), QString("a"));
}

TEST_F(ZQTextViewsTest, ClickOnLabelFallsThroughUntilInteractionIsOn) {
  QWidget host;
  host.resize(200, 50);
  auto* button = new QPushButton(&host);
  button->setGeometry(0, 0, 200, 50);
  auto* label = new ZQLabel(&host);
  label->setGeometry(0, 0, 200, 50);
  label->setText(QString("over the button"));
  host.show();
  QSignalSpy clicks(button, &QPushButton::clicked);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, QPoint(100, 25));
  EXPECT_EQ(clicks.count(), 1);
  label->setUserInteractionEnabled(true);
  QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, QPoint(100, 25));
  EXPECT_EQ(clicks.count(), 1);
}

TEST_F(ZQTextViewsTest, LongTextIsOneLineCutWithEllipsis) {
  const QString longText = QString("a very long line of text ").repeated(8);
  ZQLabel label;
  label.resize(80, 20);
  label.setText(longText);
  EXPECT_TRUE(label.isTruncated());
  const ZQTextLines lines = ZQTextLayout::layout(longText, label.textStyle(), 80);
  ASSERT_EQ(lines.lines.size(), 1);
  EXPECT_TRUE(lines.lines[0].endsWith(QChar(0x2026)));

  ZQTextField field;
  field.resize(80, 20);
  field.setText(longText);
  EXPECT_TRUE(field.isTruncated());
}

TEST_F(ZQTextViewsTest, WrappedTextIsCappedAtItsLines) {
  ZQTextStyle style;
  style.font = QFont();
  style.maximumNumberOfLines = 2;
  style.lineBreakMode = ZQLineBreakMode::WordWrapping;
  const ZQTextLines lines = ZQTextLayout::layout(QString("word ").repeated(60), style, 120);
  EXPECT_EQ(lines.lines.size(), 2);
  EXPECT_TRUE(lines.truncated);
  EXPECT_TRUE(lines.lines[1].endsWith(QChar(0x2026)));
}

namespace {
// Whether any pixel of the grabbed label in the given columns and rows is inked.
bool inked(const QImage& image, int x0, int x1, int y0, int y1) {
  for (int y = y0; y < std::min(y1, image.height()); ++y)
    for (int x = x0; x < std::min(x1, image.width()); ++x)
      if (qAlpha(image.pixel(x, y)) > 0) return true;
  return false;
}
}  // namespace

// An image drawn before a label's first line keeps its room: no glyph there, the line cut or wrapped shorter.
TEST_F(ZQTextViewsTest, FirstLineIndentKeepsItsRoomFree) {
  constexpr int indent = 20;
  struct Case {
    int lines;
    ZQLineBreakMode mode;
  };
  for (const Case c : {Case{1, ZQLineBreakMode::TruncatingTail}, Case{2, ZQLineBreakMode::CharWrapping}}) {
    SCOPED_TRACE(c.lines);
    ZQLabel label;
    label.setMaximumNumberOfLines(c.lines);
    label.setLineBreakMode(c.mode);
    label.setText(QString("W").repeated(40));
    label.resize(120, 40);
    const ZQTextLines plain = ZQTextLayout::layout(label.stringValue(), label.textStyle(), 120);
    label.setFirstLineHeadIndent(indent);
    const ZQTextLines indented = ZQTextLayout::layout(label.stringValue(), label.textStyle(), 120);
    ASSERT_EQ(indented.lines.size(), c.lines);
    EXPECT_LT(indented.lines[0].size(), plain.lines[0].size());

    QImage image(label.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const int lineHeight = qCeil(ZQTextLayout::lineHeight(label.textStyle().font));
    const int firstBottom = c.lines == 1 ? label.height() : lineHeight;
    EXPECT_FALSE(inked(image, 0, indent, 0, firstBottom));
    EXPECT_TRUE(inked(image, indent, label.width(), 0, firstBottom));
    if (c.lines == 2) EXPECT_TRUE(inked(image, 0, indent, lineHeight, 2 * lineHeight));
  }
}

TEST_F(ZQTextViewsTest, CentredCellRule) {
  EXPECT_EQ(ZQVerticallyCenteredTextFieldCell::titleRectForBounds(QRectF(5, 10, 100, 100), 20),
            QRectF(5, 50, 100, 20));
  EXPECT_EQ(ZQVerticallyCenteredTextFieldCell::titleRectForBounds(QRectF(0, 0, 100, 10), 30),
            QRectF(0, -10, 100, 30));
}

TEST_F(ZQTextViewsTest, HyperlinkOpensOnlyWebAddresses) {
  struct Case {
    const char* href;
    bool opens;
  } cases[] = {{"https://example.org/plugins", true}, {"http://example.org", true}, {"", false},
               {"file:///etc/passwd", false},          {"javascript:alert(1)", false}, {"not a url", false},
               {"ftp://example.org/x", false},          {"; rm -rf ~", false}};
  std::vector<QUrl> opened;
  HyperlinkTextField::setOpener([&](const QUrl& u) {
    opened.push_back(u);
    return true;
  });
  for (const auto& c : cases) {
    HyperlinkTextField link;
    link.resize(100, 20);
    link.href = c.href;
    link.show();
    opened.clear();
    QTest::mouseClick(&link, Qt::LeftButton);
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.href;
  }
  HyperlinkTextField::setOpener(nullptr);
  HyperlinkTextField probe;
  EXPECT_EQ(probe.cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(ZQTextViewsTest, ImageViewsFitAndFill) {
  // Fit: scaled down only, centred.
  EXPECT_EQ(ZQImageView::fitRect(QSizeF(200, 100), QRectF(0, 0, 100, 100)), QRectF(0, 25, 100, 50));
  EXPECT_EQ(ZQImageView::fitRect(QSizeF(20, 10), QRectF(0, 0, 100, 100)), QRectF(40, 45, 20, 10));
  // Fill: a wide image fills the height and is cut at the left and right.
  EXPECT_EQ(ZQAspectFillImageImageView::fillSourceRect(QSizeF(400, 100), QSizeF(100, 100)), QRectF(150, 0, 100, 100));

  QImage wide(300, 100, QImage::Format_ARGB32);
  wide.fill(Qt::red);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) wide.setPixelColor(x, y, Qt::blue);  // the left third is blue
  ZQAspectFillImageImageView view;
  view.resize(100, 100);
  view.setImage(wide);
  const QImage shown = renderOf(view);
  EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::red));
  EXPECT_EQ(shown.pixelColor(99, 99), QColor(Qt::red));
}

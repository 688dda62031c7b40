// Dialog heights and the frames of its parts.
#include "Foundation/UIKit/Dialog/ZQDialogSizing.h"

#include <algorithm>

#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/UIKit/Text/ZQTextLayout.h"
#include "Foundation/Util/Extensions/NSWindowUtil.h"
#include "Platform/Geometry/ZQAnchor.h"

namespace ZQDialogSizing {

QFont titleFont() { return ZQUIKitStyle::systemFont(16, true); }
QFont messageFont() { return ZQUIKitStyle::systemFont(14); }
QFont detailFont() { return ZQUIKitStyle::systemFont(12); }

int titleHeight(const QString& title) {
  // One line of the regular face of the title's size.
  return static_cast<int>(ZQTextLayout::oneLineSize(title, ZQUIKitStyle::systemFont(16)).height());
}

int messageHeight(const QString& message) {
  const QFont f = messageFont();
  const int wrapped = static_cast<int>(NSWindowUtil::textHeight(message.toStdString(), f, 220));
  const int twoLines = static_cast<int>(2 * ZQTextLayout::oneLineSize(message, f).height());
  return std::min(wrapped, twoLines);
}

int detailHeight(const QString& detail) {
  const QFont f = detailFont();
  const int threeLines = static_cast<int>(3 * ZQTextLayout::oneLineSize(detail, f).height());
  return std::min(threeLines, static_cast<int>(NSWindowUtil::textHeight(detail.toStdString(), f, 180)));
}

int height(const QString& title, const QString& message, const QString& detail) {
  return titleHeight(title) + messageHeight(message) + detailHeight(detail) + static_cast<int>(kChrome);
}

Frames frames(const QSizeF& view, int titleH, int messageH, int detailH) {
  using zq::geometry::Anchors;
  const QRectF bounds(QPointF(0, 0), view);
  Frames f;
  f.title = Anchors().left(10).width(280).top(10).height(titleH).resolve(bounds);
  f.message = Anchors().left(40).width(220).top(f.title.bottom() + 10).height(messageH).resolve(bounds);
  f.detail = Anchors().left(60).width(180).top(f.message.bottom() + 10).height(detailH).resolve(bounds);
  f.leftButton = Anchors().left(30).bottom(20).size(QSizeF(100, 40)).resolve(bounds);
  f.rightButton = Anchors().right(30).bottom(20).size(QSizeF(100, 40)).resolve(bounds);
  return f;
}

}  // namespace ZQDialogSizing

#include "Business/Player/Boxes/SubTitle/View/ZQPlayerSubTitleMediaSettingLayout.h"

namespace {

double centreY(const QRectF& r) { return r.y() + r.height() / 2; }
QRectF at(double x, double y, QSizeF size) { return QRectF(QPointF(x, y), size); }
// A frame of the size whose vertical centre is the given one.
QRectF centredAt(double x, double cy, QSizeF size) { return QRectF(QPointF(x, cy - size.height() / 2), size); }

}  // namespace

ZQPlayerSubTitleMediaSettingLayout ZQPlayerSubTitleMediaSettingLayout::make(const Input& in) {
  ZQPlayerSubTitleMediaSettingLayout l;
  auto& r = l.rows;
  const double W = in.width;
  const double R = W - 20;
  auto fit = [&](int row) { return in.fitted[static_cast<size_t>(row)]; };
  auto text = [&](int row) { return in.textWidth[static_cast<size_t>(row)]; };
  auto rightEdgeAt = [](double edge, QSizeF size) { return edge - size.width(); };

  r[kTrackTitle] = at(20, 20, fit(kTrackTitle));
  r[kTrackCombo] = at(20, r[kTrackTitle].bottom() + 5, QSizeF(W - 40, 30));
  r[kDelayLabel] = at(20, r[kTrackTitle].bottom() + 55, fit(kDelayLabel));
  r[kMinus] = at(20, r[kDelayLabel].bottom() + 10, QSizeF(text(kMinus) + 10, 20));
  r[kStepCombo] = centredAt(r[kMinus].right() + 10, centreY(r[kMinus]), QSizeF(80, 30));
  r[kPlus] = centredAt(r[kStepCombo].right() + 10, centreY(r[kMinus]), QSizeF(text(kPlus) + 10, 20));
  const QSizeF reset(text(kReset) + 10, 20);
  r[kReset] = centredAt(rightEdgeAt(R, reset), centreY(r[kMinus]), reset);
  r[kLoadTitle] = at(20, r[kMinus].bottom() + 30, fit(kLoadTitle));
  r[kLocal] = at(20, r[kLoadTitle].bottom() + 8, QSizeF(text(kLocal) + 20, 24));
  if (in.hasSearch)
    r[kSearch] = centredAt(r[kLocal].right() + 14, centreY(r[kLocal]), QSizeF(text(kSearch) + 20, 24));
  r[kStyleTitle] = at(20, r[kLocal].bottom() + 30, fit(kStyleTitle));
  r[kFontNameLabel] = at(20, r[kStyleTitle].bottom() + 10, fit(kFontNameLabel));
  const QSizeF nameCombo(130, 30);
  r[kFontNameCombo] = centredAt(rightEdgeAt(W - 17, nameCombo), centreY(r[kFontNameLabel]) + 1, nameCombo);
  r[kFontSizeLabel] = at(20, r[kFontNameLabel].bottom() + 15, fit(kFontSizeLabel));
  const QSizeF toggle(22, 22);
  r[kItalic] = centredAt(rightEdgeAt(R, toggle), centreY(r[kFontSizeLabel]), toggle);
  r[kBold] = centredAt(rightEdgeAt(r[kItalic].x() - 5, toggle), centreY(r[kItalic]), toggle);
  const QSizeF sizeCombo(76, 30);
  r[kFontSizeCombo] = centredAt(rightEdgeAt(r[kBold].x() - 2, sizeCombo), centreY(r[kItalic]) + 1, sizeCombo);
  const QSizeF slider(128, 20), value(30, 20);
  r[kShadowLabel] = at(20, r[kFontSizeLabel].bottom() + 15, fit(kShadowLabel));
  r[kShadowSlider] = centredAt(rightEdgeAt(R, slider), centreY(r[kShadowLabel]), slider);
  r[kShadowValue] = centredAt(rightEdgeAt(r[kShadowSlider].x() - 6, value), centreY(r[kShadowLabel]), value);
  r[kColorLabel] = at(20, r[kShadowLabel].bottom() + 15, fit(kColorLabel));
  const QSizeF well(51, 17);
  r[kOutlineColorWell] = centredAt(rightEdgeAt(R, well), centreY(r[kColorLabel]), well);
  r[kFontColorWell] = centredAt(rightEdgeAt(r[kOutlineColorWell].x() - 23, well), centreY(r[kColorLabel]), well);
  r[kHeightLabel] = at(20, r[kColorLabel].bottom() + 15, fit(kHeightLabel));
  r[kHeightSlider] = centredAt(rightEdgeAt(R, slider), centreY(r[kHeightLabel]), slider);
  r[kHeightValue] = centredAt(rightEdgeAt(r[kHeightSlider].x() - 6, value), centreY(r[kHeightLabel]), value);
  r[kStyleLabel] = at(20, r[kHeightLabel].bottom() + 15, fit(kStyleLabel));

  double edge = R;
  for (double width : in.presetTextWidths) {
    const QSizeF button(width + 22, 20);
    const QRectF frame = centredAt(rightEdgeAt(edge, button), centreY(r[kStyleLabel]), button);
    l.presets.push_back(frame);
    edge = frame.x() - 11;
  }
  if (!l.presets.empty()) l.styleLabelHidden = l.presets.back().x() <= r[kStyleLabel].right();
  l.size = QSizeF(W, r[kStyleLabel].bottom() + 30);
  return l;
}

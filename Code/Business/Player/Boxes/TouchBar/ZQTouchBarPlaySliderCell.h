#pragma once
// How the scrubber looks: the track is a strip of thumbnails with one-point gaps, composed once
// and kept; the knob is a thin bar, or while the finger is down a wide frame with the thumbnail
// of the time under the finger.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <optional>
#include <vector>

class ZQTouchBarPlaySlider;

class ZQTouchBarPlaySliderCell {
 public:
  // The knob a plain slider of this size would draw, before this cell narrows or widens it.
  static constexpr double kBaseKnobWidth = 20;

  ZQTouchBarPlaySliderCell();

  std::vector<QImage> thumbnails;
  QColor solidColor;
  double knobWidthWithImage = 60;
  std::optional<QImage> backgroundImage;

  static double knobThickness() { return 4; }
  // The thumbnail for a fraction of the medium; none outside 0...1 or without thumbnails.
  std::optional<QImage> thumbnail(double fraction) const;

  // The part of an image that fills a target of another shape, centred.
  static QRectF aspectFillSource(const QSizeF& image, const QSizeF& target);
  // The track: the plain slider's x and width, 2 points from the top, 4 points shorter.
  static QRectF barRect(const QSizeF& sliderFrame);
  // The knob a plain slider draws at the value, on that track.
  static QRectF baseKnobRect(const QRectF& bar, double value, double maxValue);
  // The knob this cell draws from the plain knob k, the value and whether the finger is down.
  QRectF knobRect(const QRectF& k, double value, bool touching, double trackWidth) const;

  void drawKnob(QPainter& painter, const QRectF& rect, bool touching, double value) const;
  // Draws the cached track, composing it first when there is none.
  void drawBar(QPainter& painter, const QRectF& bar);
  // The whole slider (black background, track, knob) into an image of its frame.
  QImage render(const ZQTouchBarPlaySlider& slider);
};

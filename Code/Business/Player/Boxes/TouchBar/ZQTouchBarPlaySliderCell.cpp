#include "Business/Player/Boxes/TouchBar/ZQTouchBarPlaySliderCell.h"

#include <QPainterPath>
#include <cmath>

#include "Business/Player/Boxes/TouchBar/ZQTouchBarPlaySlider.h"

namespace {

void drawFilled(QPainter& painter, const QImage& image, const QRectF& target) {
  const QRectF source = ZQTouchBarPlaySliderCell::aspectFillSource(QSizeF(image.size()), target.size());
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(target, image, source);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

}  // namespace

ZQTouchBarPlaySliderCell::ZQTouchBarPlaySliderCell() : solidColor(255, 255, 255, 102) {}

std::optional<QImage> ZQTouchBarPlaySliderCell::thumbnail(double fraction) const {
  if (fraction < 0 || fraction > 1 || thumbnails.empty()) return std::nullopt;
  const auto index = static_cast<size_t>(static_cast<double>(thumbnails.size() - 1) * fraction);
  return thumbnails[std::min(index, thumbnails.size() - 1)];
}

QRectF ZQTouchBarPlaySliderCell::aspectFillSource(const QSizeF& image, const QSizeF& target) {
  if (image.isEmpty() || target.isEmpty()) return QRectF(QPointF(0, 0), image);
  const double r = target.width() / target.height();
  QSizeF source = image.width() / image.height() > r ? QSizeF(image.height() * r, image.height())
                                                     : QSizeF(image.width(), image.width() / r);
  return QRectF(QPointF((image.width() - source.width()) / 2, (image.height() - source.height()) / 2), source);
}

QRectF ZQTouchBarPlaySliderCell::barRect(const QSizeF& sliderFrame) {
  return QRectF(0, 2, sliderFrame.width(), sliderFrame.height() - 4);
}

QRectF ZQTouchBarPlaySliderCell::baseKnobRect(const QRectF& bar, double value, double maxValue) {
  const double fraction = maxValue > 0 ? value / maxValue : 0;
  return QRectF(bar.x() + (bar.width() - kBaseKnobWidth) * fraction, bar.y(), kBaseKnobWidth, bar.height());
}

QRectF ZQTouchBarPlaySliderCell::knobRect(const QRectF& k, double value, bool touching, double trackWidth) const {
  if (touching && !thumbnails.empty()) {
    const double w = knobWidthWithImage;
    const double x = trackWidth > 0 ? k.x() * (trackWidth - (w - k.width())) / trackWidth : k.x();
    return QRectF(x, k.y(), w, k.height());
  }
  const double w = knobThickness();
  return QRectF(k.x() + (k.width() - w) * value / 100, k.y(), w, k.height());
}

void ZQTouchBarPlaySliderCell::drawKnob(QPainter& painter, const QRectF& rect, bool touching, double value) const {
  painter.setRenderHint(QPainter::Antialiasing);
  if (!touching) {
    QPainterPath path;
    path.addRoundedRect(rect, 2, 2);
    painter.fillPath(path, Qt::white);
    return;
  }
  painter.save();
  QPainterPath clip;
  clip.addRoundedRect(rect, 3, 3);
  painter.setClipPath(clip);
  if (auto image = thumbnail(value / 100)) drawFilled(painter, *image, rect);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::white, 1));
  painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), 3, 3);
  painter.setPen(QPen(Qt::black, 1));
  painter.drawRoundedRect(rect.adjusted(2, 2, -2, -2), 2, 2);
  painter.restore();
}

void ZQTouchBarPlaySliderCell::drawBar(QPainter& painter, const QRectF& bar) {
  if (!backgroundImage) {
    QImage strip(bar.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, bar.width(), bar.height()), 2.5, 2.5);
    p.setClipPath(clip);
    const double n = static_cast<double>(thumbnails.size());
    if (n == 0) {
      p.fillRect(QRectF(0, 0, bar.width(), bar.height()), solidColor);
    } else {
      const double tile = (bar.width() - (n - 1)) / n;
      for (double x = 0; tile > 0 && x < bar.width() + tile; x += tile + 1) {
        const QRectF target(x, 0, tile, bar.height());
        if (auto image = thumbnail(x / bar.width())) {
          drawFilled(p, *image, target);
        } else {
          p.fillRect(target, solidColor);
        }
      }
    }
    p.end();
    backgroundImage = strip;
  }
  painter.drawImage(bar.topLeft(), *backgroundImage);
}

QImage ZQTouchBarPlaySliderCell::render(const ZQTouchBarPlaySlider& slider) {
  QImage image(slider.frame.toSize(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  QPainter painter(&image);
  const QRectF bar = barRect(slider.frame);
  drawBar(painter, bar);
  const QRectF k = baseKnobRect(bar, slider.doubleValue(), slider.maxValue);
  drawKnob(painter, knobRect(k, slider.doubleValue(), slider.isTouching, bar.width()), slider.isTouching,
           slider.doubleValue());
  return image;
}

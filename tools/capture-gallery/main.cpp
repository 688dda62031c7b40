// capture-gallery: the GIF countdown control, the clip panel, the hover thumbnail and the Touch
// Bar scrubber drawn offscreen into one PNG, so that their look can be checked without a medium.
//   capture-gallery OUTPUT.png
#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>

#include "Business/Player/Boxes/ClipCapture/ZQPlayerVideoCaptureContainerView.h"
#include "Business/Player/Boxes/Gif/ZQPlayerGifView.h"
#include "Business/Player/Boxes/Sprite/ZQPlayerSpritesView.h"
#include "Business/Player/Boxes/TouchBar/ZQTouchBarPlaySlider.h"
#include "Business/Player/Boxes/TouchBar/ZQTouchBarPlaySliderCell.h"
#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Foundation/Util/Extensions/DateTimeUtil.h"

namespace {

const QColor kCaption(200, 200, 200);

// A stand-in video picture: a diagonal gradient of the given hue.
QImage picture(QSize size, int hue) {
  QImage image(size, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient g(0, 0, size.width(), size.height());
  g.setColorAt(0, QColor::fromHsv(hue % 360, 200, 230));
  g.setColorAt(1, QColor::fromHsv((hue + 60) % 360, 220, 90));
  p.fillRect(image.rect(), g);
  return image;
}

// The widget drawn over a stand-in video of the given size.
QImage overVideo(QWidget* widget, QSize size, QPoint at) {
  QWidget frame;
  frame.setAttribute(Qt::WA_DontShowOnScreen);
  frame.resize(size);
  widget->setParent(&frame);
  widget->move(at);
  frame.show();
  widget->show();
  QApplication::processEvents();
  QImage out = picture(size, 200);
  QPainter p(&out);
  widget->render(&p, at);
  p.end();
  widget->setParent(nullptr);
  return out;
}

void caption(QPainter& p, int x, int y, const QString& text) {
  p.setPen(kCaption);
  p.drawText(QPoint(x, y), text);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QTemporaryDir home;
  for (const char* variable : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
    qputenv(variable, (home.path() + "/" + variable).toUtf8());
  }
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: capture-gallery OUTPUT.png\n");
    return 2;
  }
  const QSize video(720, 240);

  auto* gif = new ZQPlayerGifView;
  gif->setupSubviews();
  gif->timer()->stop();
  gif->resize(ZQPlayerGifView::preferredWidth(), ZQPlayerGifView::kHeight);
  const QImage gifShot = overVideo(gif, video, QPoint((video.width() - gif->width()) / 2, 100));
  delete gif;

  auto* clip = new ZQPlayerVideoCaptureContainerView;
  clip->duration = 95000;
  clip->resize(video.width() - 60, 80);
  clip->refreshTexts();
  clip->onRightClick();
  const QImage clipShot = overVideo(clip, video, QPoint(30, 80));
  delete clip;

  auto* sprite = new ZQPlayerSpritesView;
  sprite->setImage(picture(QSize(188, 106), 20));
  sprite->timeStamp()->setText(QString::fromStdString(DateTimeUtil::shortClockText(3725)));
  sprite->resize(188, 106);
  const QImage spriteShot = overVideo(sprite, video, QPoint(260, 40));
  delete sprite;

  ZQTouchBarPlaySlider slider(QSizeF(600, 30));
  ZQTouchBarPlaySliderCell cell;
  for (int i = 0; i < 41; ++i) cell.thumbnails.push_back(picture(QSize(142, 80), i * 9));
  slider.setDoubleValue(35);
  const QImage up = cell.render(slider);
  slider.isTouching = true;
  slider.setDoubleValue(60);
  const QImage down = cell.render(slider);
  ZQTouchBarPlaySliderCell emptyCell;
  slider.isTouching = false;
  const QImage empty = emptyCell.render(slider);

  QImage out(video.width() + 40, 3 * (video.height() + 40) + 3 * 60 + 40, QImage::Format_ARGB32_Premultiplied);
  out.fill(QColor(0x11, 0x11, 0x11));
  QPainter p(&out);
  int y = 25;
  for (const auto& [name, shot] : {std::pair<QString, QImage>{"GIF countdown", gifShot},
                                   {"clip panel, 95 s, start moved forward one second", clipShot},
                                   {"hover thumbnail at 1:02:05", spriteShot}}) {
    caption(p, 20, y, name);
    p.drawImage(20, y + 10, shot);
    y += video.height() + 40;
  }
  for (const auto& [name, shot] : {std::pair<QString, QImage>{"Touch Bar scrubber, finger up", up},
                                   {"Touch Bar scrubber, finger down", down},
                                   {"Touch Bar scrubber, no strip", empty}}) {
    caption(p, 20, y, name);
    p.drawImage(20, y + 10, shot);
    y += 60;
  }
  p.end();
  if (!out.save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "capture-gallery: cannot write %s\n", argv[1]);
    return 1;
  }
  return zqPlayerMissingImageNames().empty() ? 0 : 1;
}

// surface-gallery: the open-file surface of an empty window, the playlist panel with its buttons
// in each list style, the header strip, and every image of the set at 1x and 2x, rendered into
// one PNG so that anyone can see that no button is missing its picture.
//   surface-gallery OUTPUT.png
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/ControlHeader/ZQPlayerControlHeaderView.h"
#include "Business/Player/Boxes/OpenFile/ZQPlayerOpenFileBox.h"
#include "Business/Player/Boxes/PlayList/View/ZQPlayerPlayListView.h"
#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Platform/Resources/ResourceLookup.h"

namespace {

constexpr QColor kChrome(0x22, 0x22, 0x22);
constexpr QColor kCaption(200, 200, 200);

QImage grabOnChrome(QWidget* widget, QSize size) {
  QWidget frame;
  frame.setAttribute(Qt::WA_DontShowOnScreen);
  QPalette palette = frame.palette();
  palette.setColor(QPalette::Window, kChrome);
  frame.setPalette(palette);
  frame.setAutoFillBackground(true);
  frame.resize(size);
  widget->setParent(&frame);
  widget->move((size.width() - widget->width()) / 2, (size.height() - widget->height()) / 2);
  frame.show();
  widget->show();
  QApplication::processEvents();
  const QImage shot = frame.grab().toImage();
  widget->setParent(nullptr);
  return shot;
}

void caption(QPainter& p, int x, int y, const QString& text) {
  p.setPen(kCaption);
  p.drawText(QPoint(x, y), text);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  // The panels store their style: a private home keeps the user's own settings out of it.
  QTemporaryDir home;
  for (const char* variable : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
    qputenv(variable, (home.path() + "/" + variable).toUtf8());
  }
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: surface-gallery OUTPUT.png\n");
    return 2;
  }

  // The open-file surface as an empty window shows it.
  ZQPlayerOpenFileBox openFile;
  QWidget layer;
  layer.resize(520, 420);
  openFile.attachSurface(&layer);
  const QImage surfaceShot = grabOnChrome(&layer, layer.size());

  // The playlist panel in its three list styles.
  auto manager = std::make_shared<ZQPlayerBoxManager>();
  std::vector<QImage> panels;
  std::vector<QString> styleNames;
  {
    ZQPlayerPlayListView panel(manager);
    panel.resize(320, 240);
    for (int style = 0; style < 3; ++style) {
      styleNames.push_back(QString("playlist: ") + ZQPlayerPlayListView::styleImageName(panel.listStyle()));
      panels.push_back(grabOnChrome(&panel, QSize(340, 260)));
      panel.styleButtonAction();  // the next style, as the button's click gives it
    }
  }

  // The header strip with both buttons shown, off and on.
  std::vector<QImage> headers;
  for (bool on : {false, true}) {
    ZQPlayerControlHeaderView header;
    header.resize(320, ZQPlayerControlHeaderView::kHeight);
    header.stayTopButton()->show();
    for (ZQButton* button : {header.stayTopButton(), header.inPrivateBtn()}) {
      button->setState(on ? ZQButton::kStateOn : ZQButton::kStateOff);
    }
    headers.push_back(grabOnChrome(&header, QSize(340, 45)));
  }

  // Every image of the set, at 1x and 2x.
  QStringList names;
  for (const QFileInfo& file : QDir(QString::fromStdString((zq::platform::resourceDirectory() / "Images").string()))
                                   .entryInfoList({"*.svg", "*.png"}, QDir::Files, QDir::Name)) {
    if (!names.contains(file.completeBaseName())) names << file.completeBaseName();
  }
  const int cell = 150;
  const int columns = 6;
  const int rows = (names.size() + columns - 1) / columns;

  const int width = std::max(surfaceShot.width() + 3 * 350, columns * cell) + 40;
  const int height = 40 + 420 + 40 + 2 * 60 + 40 + rows * cell + 40;
  QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
  out.fill(QColor(0x11, 0x11, 0x11));
  QPainter p(&out);
  caption(p, 20, 25, "open-file surface");
  p.drawImage(20, 35, surfaceShot);
  for (int i = 0; i < 3; ++i) {
    caption(p, 40 + surfaceShot.width() + i * 350, 25, styleNames[i]);
    p.drawImage(40 + surfaceShot.width() + i * 350, 35, panels[i]);
  }
  int y = 35 + 420 + 25;
  for (std::size_t i = 0; i < headers.size(); ++i) {
    caption(p, 20, y, i == 0 ? "header strip: off" : "header strip: on");
    p.drawImage(20, y + 8, headers[i]);
    y += 60;
  }
  y += 20;
  for (int i = 0; i < names.size(); ++i) {
    const int x0 = 20 + (i % columns) * cell;
    const int y0 = y + (i / columns) * cell;
    p.fillRect(QRect(x0, y0, cell - 10, cell - 30), kChrome);
    const QImage one = zqPlayerImageNamed(names[i].toUtf8().constData(), 1.0);
    const QImage two = zqPlayerImageNamed(names[i].toUtf8().constData(), 2.0);
    // The 1x picture at its size and the 2x one at its pixel size, both clipped to the cell.
    p.save();
    p.setClipRect(QRect(x0, y0, cell - 10, cell - 30));
    p.drawImage(QPoint(x0 + 4, y0 + 4), one);
    QImage twoPixels = two;
    twoPixels.setDevicePixelRatio(1.0);
    p.drawImage(QPoint(x0 + 4 + std::min(one.width(), 60) + 6, y0 + 4), twoPixels);
    p.restore();
    caption(p, x0, y0 + cell - 14, names[i]);
  }
  p.end();
  if (!out.save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "surface-gallery: cannot write %s\n", argv[1]);
    return 1;
  }
  return zqPlayerMissingImageNames().empty() ? 0 : 1;
}

// uikit-gallery: every shared control of the kit in its states, rendered into one PNG so that
// anyone can look at the kit. Run under Xvfb (or any display); the argument names the file.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QTimer>
#include <cstdio>

#include "Foundation/UIKit/Alert/ZQAlert.h"
#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/UIKit/Dialog/ZQDialogSizing.h"
#include "Foundation/UIKit/Dialog/ZQDialogView.h"
#include "Foundation/UIKit/ImageView/ZQImageView.h"
#include "Foundation/UIKit/Label/HyperlinkTextField.h"
#include "Foundation/UIKit/Label/ZQLabel.h"
#include "Foundation/UIKit/Popover/ZQPopover.h"
#include "Foundation/UIKit/Progress/ProgressView.h"
#include "Foundation/UIKit/RangeSlider/ZQRangeSlider.h"
#include "Foundation/UIKit/Segmented/ZQSegmentedView.h"
#include "Foundation/UIKit/Slider/ZQSlider.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/UIKit/TableRow/ZQTablRowView.h"
#include "Foundation/UIKit/TextField/ZQTextField.h"
#include "Foundation/UIKit/Toast/ToastView.h"
#include "ZQGalleryCanvas.h"

namespace {

QImage icon(int side, QColor color) {
  QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(color);
  p.setPen(Qt::NoPen);
  QPolygonF play;
  play << QPointF(side * 0.25, side * 0.15) << QPointF(side * 0.85, side * 0.5) << QPointF(side * 0.25, side * 0.85);
  p.drawPolygon(play);
  return img;
}

QImage picture() {
  QImage img(320, 120, QImage::Format_ARGB32);
  QPainter p(&img);
  QLinearGradient g(0, 0, 320, 0);
  g.setColorAt(0, QColor(0x22, 0x7D, 0xFF));
  g.setColorAt(0.5, QColor(0xF0, 0xA0, 0x30));
  g.setColorAt(1, QColor(0xD0, 0x30, 0x60));
  p.fillRect(img.rect(), g);
  p.setPen(Qt::white);
  QFont f;
  f.setPixelSize(40);
  p.setFont(f);
  p.drawText(img.rect(), Qt::AlignCenter, "16:9 picture");
  return img;
}

// A top-level widget (popover, alert) as it looks on screen, as an image in the canvas.
QLabel* snapshot(QWidget* window) {
  window->show();
  QApplication::processEvents();
  const QPixmap shot = window->grab();
  window->hide();
  auto* label = new QLabel;
  label->setPixmap(shot);
  return label;
}

ZQButton* button(const QString& title) {
  auto* b = new ZQButton;
  b->setTitle(title);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("uikit-gallery.png");
  ZQGalleryCanvas canvas(1400);

  canvas.section("ZQButton");
  auto* on = canvas.add("state on, colour per state", button("Stay on top"), {130, 30});
  on->setColor(QColor(0x22, 0x7D, 0xFF), ZQButton::kStateOn);
  on->setColor(Qt::gray, ZQButton::kStateOff);
  auto* off = canvas.add("state off", button("Stay on top"), {130, 30});
  off->setColor(QColor(0x22, 0x7D, 0xFF), ZQButton::kStateOn);
  off->setColor(Qt::gray, ZQButton::kStateOff);
  off->setState(ZQButton::kStateOff);
  canvas.add("no colours: white", button("1.5x"), {80, 30});
  auto* img = canvas.add("image per state (on)", new ZQButton, {30, 30});
  img->setImage(icon(30, Qt::white), 1);
  img->setImage(icon(30, QColor(0x22, 0x7D, 0xFF)), 0);
  auto* imgOff = canvas.add("image per state (off)", new ZQButton, {30, 30});
  imgOff->setImage(icon(30, Qt::white), 1);
  imgOff->setImage(icon(30, QColor(0x22, 0x7D, 0xFF)), 0);
  imgOff->setState(0);
  auto* styled = canvas.add("cell: normal", button("Confirm"), {100, 40});
  styled->setCellNormalBackgroundColor(ZQUIKitStyle::colorFromHex("#FF2E6DFF"));
  styled->setCellHighlightedBackgroundColor(ZQUIKitStyle::colorFromHex("#FF1D4FC0"));
  styled->setCellCornerRadius(4);
  auto* pressed = canvas.add("cell: pressed", button("Confirm"), {100, 40});
  pressed->setCellNormalBackgroundColor(ZQUIKitStyle::colorFromHex("#FF2E6DFF"));
  pressed->setCellHighlightedBackgroundColor(ZQUIKitStyle::colorFromHex("#FF1D4FC0"));
  pressed->setCellCornerRadius(4);
  pressed->setDown(true);
  auto* gated = canvas.add("own flag disabled (same look)", button("Cancel"), {100, 40});
  gated->setCellNormalBackgroundColor(ZQUIKitStyle::gray());
  gated->setCellCornerRadius(4);
  gated->setEnabled(false);

  canvas.section("ZQSlider");
  for (int v : {0, 35, 100}) {
    auto* s = canvas.add(QString("value %1 of 100").arg(v), new ZQSlider, {200, 20});
    s->setRange(0, 100);
    s->setValue(v);
  }
  auto* held = canvas.add("knob pressed", new ZQSlider, {200, 20});
  held->setRange(0, 100);
  held->setValue(60);
  held->setSliderDown(true);
  auto* plain = canvas.add("without ring, bar 5, knob 15", new ZQSlider, {200, 24});
  plain->setRange(0, 100);
  plain->setValue(60);
  plain->cell().withBorder = false;
  plain->cell().barHeight = 5;
  plain->cell().barRadius = 2.5;
  plain->cell().knobWidth = 15;
  plain->cell().knobHeight = 15;

  canvas.section("ZQRangeSlider");
  auto* range = canvas.add("start moved last", new ZQRangeSlider, {260, 22});
  range->barHeight = 3;
  range->setSliderColor(ZQUIKitStyle::colorFromHex("#0080E9"));
  range->setSelection({0.2, 0.7});
  auto* endMoved = canvas.add("end moved last", new ZQRangeSlider, {260, 22});
  endMoved->setSelection({0.3, 0.9});
  endMoved->isStartChanged = false;
  auto* empty = canvas.add("empty selection", new ZQRangeSlider, {260, 22});
  empty->setSelection({0.5, 0.5});

  canvas.section("ZQLabel, ZQTextField, HyperlinkTextField");
  auto* label = canvas.add("label", new ZQLabel, {160, 20});
  label->setText(QString("Now playing"));
  auto* cut = canvas.add("label, cut at the end", new ZQLabel, {160, 20});
  cut->setText(QString("A very long file name that does not fit.mkv"));
  auto* field = canvas.add("text field", new ZQTextField, {200, 24});
  field->setText(QString("search the playlist"));
  auto* readOnly = canvas.add("text field, two lines, centred", new ZQTextField, {200, 40});
  readOnly->setEditable(false);
  readOnly->setMaximumNumberOfLines(2);
  readOnly->setLineBreakMode(ZQLineBreakMode::WordWrapping);
  readOnly->setTextAlignment(Qt::AlignHCenter);
  readOnly->setText(QString("A message that wraps over two lines and is cut after the second one"));
  auto* link = canvas.add("hyperlink", new HyperlinkTextField, {200, 20});
  link->href = "https://example.org/plugins";
  link->setTextColor(QColor(0x22, 0x7D, 0xFF));
  link->setText(QString("https://example.org/plugins"));

  canvas.section("ZQImageView, ZQAspectFillImageImageView");
  canvas.add("image view (fit)", new ZQImageView, {120, 90})->setImage(picture());
  canvas.add("aspect fill", new ZQAspectFillImageImageView, {120, 90})->setImage(picture());

  canvas.section("ToastView, ProgressView, ZQPopover");
  auto* toast = new ToastView;
  toast->configure("Plug-in installed", QImage());
  canvas.add("toast", toast, toast->sizeHint());
  auto* toastIcon = new ToastView;
  toastIcon->configure("Copied to clipboard", icon(18, Qt::white));
  canvas.add("toast with icon", toastIcon, toastIcon->sizeHint());
  auto* spinnerHost = canvas.add("progress 40", new QWidget, {80, 60});
  ZQProgress::showProgress(spinnerHost, true, ProgressView::kDefaultTag, 40);
  auto* speeds = new QLabel("0.5x\n1.0x\n1.5x\n2.0x");
  speeds->setStyleSheet("color: white; font-size: 13px");
  std::unique_ptr<ZQPopover> popover(ZQPopover::createWithController(speeds));
  popover->resize(popover->sizeHint());
  QLabel* popShot = snapshot(popover.get());
  canvas.add("popover", popShot, popShot->pixmap().size());

  canvas.section("ZQSegmentedView, ZQTablRowView");
  auto* seg = canvas.add("segment 1 selected", new ZQSegmentedView, {180, 24});
  seg->selectedIndex = 1;
  seg->reload(QStringList{"Fit", "16:9", "4:3"});
  auto* none = canvas.add("none selected", new ZQSegmentedView, {180, 24});
  none->selectedIndex.reset();
  none->reload(QStringList{"Left", "Stereo", "Right"});
  for (bool selected : {false, true}) {
    auto* row = canvas.add(selected ? "row selected" : "row", new ZQTablRowView, {220, 28});
    row->setSelected(selected);
    auto* text = new ZQLabel(row);
    text->setGeometry(10, 4, 200, 20);
    text->setText(QString("movie_%1.mp4").arg(selected ? 2 : 1));
  }

  canvas.section("ZQDialogView, ZQAlert");
  auto* dialog = new ZQDialogView;
  const QString t = "Magnet link timed out", m = "The magnet link could not be parsed in time. Check the network.",
                d = "You can try again or cancel the download.";
  const int h = ZQDialogSizing::height(t, m, d);
  dialog->configure(t, m, d, h, 300, "Cancel", "Retry", nullptr, nullptr);
  canvas.add("dialog", dialog, {300, h});
  auto confirm = ZQAlert::makeConfirmation(QString("Reset all shortcuts?"), QString("This cannot be undone."));
  QLabel* confirmShot = snapshot(confirm.get());
  canvas.add("confirmation (confirm, cancel)", confirmShot, confirmShot->pixmap().size());
  auto notice = ZQAlert::makeNotice(std::nullopt, "The file could not be opened.", ZQAlertStyle::critical);
  QLabel* noticeShot = snapshot(notice.get());
  canvas.add("notice without title (critical)", noticeShot, noticeShot->pixmap().size());

  canvas.finish();
  canvas.show();
  QApplication::processEvents();
  const QImage shot = canvas.grab().toImage();
  if (!shot.save(out, "PNG")) {
    std::fprintf(stderr, "uikit-gallery: cannot write %s\n", qPrintable(out));
    return 1;
  }
  std::printf("uikit-gallery: wrote %s (%dx%d)\n", qPrintable(out), shot.width(), shot.height());
  return 0;
}

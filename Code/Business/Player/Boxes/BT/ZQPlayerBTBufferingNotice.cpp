#include "Business/Player/Boxes/BT/ZQPlayerBTBufferingNotice.h"

#include <QLabel>
#include <QTimer>
#include <algorithm>

#include "Business/Player/Boxes/BT/ZQPlayerBTTaskListController.h"
#include "Foundation/UIKit/Progress/ProgressView.h"
#include "Platform/Resources/LocalizedStrings.h"

namespace {

constexpr int kLookIntervalMs = 250;
// Below the centre of the layer, clear of the loading indicator drawn there.
constexpr int kBelowCentre = 44;

}  // namespace

ZQPlayerBTBufferingNotice::ZQPlayerBTBufferingNotice(std::function<QWidget*()> layer, std::function<QUrl()> mediaURL,
                                                     Percent percent)
    : layer_(std::move(layer)), mediaURL_(std::move(mediaURL)), percent_(std::move(percent)) {}

ZQPlayerBTBufferingNotice::~ZQPlayerBTBufferingNotice() {
  timer_.reset();
  if (label_) delete label_.data();
}

std::optional<std::pair<std::string, int32_t>> ZQPlayerBTBufferingNotice::torrentFile(const QUrl& url) {
  if (url.scheme() != "torrent") return std::nullopt;
  // Read as the task list reads the stream addresses it hands the engine.
  const auto [hash, indexText] = ZQPlayerBTTaskListController::hashAndIndex(url.toString(QUrl::FullyEncoded).toStdString());
  const auto index = ZQPlayerBTTaskListController::indexNumber(indexText);
  if (hash.empty() || !index || *index < 0) return std::nullopt;
  return std::make_pair(hash, *index);
}

void ZQPlayerBTBufferingNotice::sourceDidChange() {
  if (!torrentFile(mediaURL_())) {
    stop();
    return;
  }
  if (!timer_) {
    timer_ = std::make_unique<QTimer>();
    timer_->setInterval(kLookIntervalMs);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { look(); });
  }
  timer_->start();
  look();
}

void ZQPlayerBTBufferingNotice::stop() {
  if (timer_) timer_->stop();
  hide();
}

void ZQPlayerBTBufferingNotice::hide() {
  if (label_) label_->hide();
}

void ZQPlayerBTBufferingNotice::look() {
  const auto file = torrentFile(mediaURL_());
  QWidget* layer = layer_();
  if (!file || !layer) {
    stop();
    return;
  }
  // Shown only with the window's loading indicator: a read that waits ahead of a playing picture is no stall.
  QWidget* indicator = ZQProgress::viewWithTag(layer, ProgressView::kLargeTag);
  const bool loading = indicator && indicator->isVisible();
  const std::optional<int> percent = loading ? percent_(file->first, file->second) : std::nullopt;
  if (!percent) {
    hide();
    return;
  }
  if (!label_ || label_->parentWidget() != layer) {
    if (label_) delete label_.data();
    label_ = new QLabel(layer);
    label_->setObjectName("btBufferingLabel");
    label_->setAlignment(Qt::AlignCenter);
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    label_->setStyleSheet("QLabel { color: white; background: rgba(0, 0, 0, 150); border-radius: 4px; padding: 4px 10px; }");
  }
  const QString format = QString::fromStdString(zq::platform::localizedString("boxes.bt.play.buffering", "boxes.bt.play.buffering"));
  label_->setText(format.arg(*percent));
  label_->adjustSize();
  const int width = std::min(label_->width(), layer->width());
  label_->setGeometry((layer->width() - width) / 2, layer->height() / 2 + kBelowCentre, width, label_->height());
  label_->show();
  label_->raise();
}

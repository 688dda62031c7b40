// The audio tab's controls, laid out once at the panel width, and what each sends.
#include "Business/Player/Boxes/AudioTrack/ZQPlayerAudioTrackMediaSettingView.h"

#include <cmath>

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QSlider>

#include "Business/Player/Boxes/AudioTrack/ZQPlayerAudioTrackTitleGenerator.h"
#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Protocols/ZQPlayerMediaSettingBoxInterface.h"
#include "Foundation/UIKit/Segmented/ZQSegmentedView.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/Util/Log/ZQLog.h"

namespace {
QString text(const char* key) { return ZQUIKitStyle::localized(key, key); }

QLabel* plainLabel(QWidget* parent, const QString& title, const QFont& font, double alpha) {
  auto* label = new QLabel(title, parent);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, ZQUIKitStyle::white(alpha));
  label->setPalette(palette);
  label->setAttribute(Qt::WA_TranslucentBackground);
  label->setTextInteractionFlags(Qt::NoTextInteraction);
  label->adjustSize();
  return label;
}

int bottom(const QWidget* w) { return w->y() + w->height(); }
}  // namespace

int32_t ZQPlayerAudioTrackMediaSettingView::channelLayoutForSegment(std::optional<int> index) {
  if (index == 1) return 1;
  if (index == 2) return 2;
  return 4;
}

double ZQPlayerAudioTrackMediaSettingView::secondsForSliderValue(double value) { return std::trunc(value) / 10.0; }

QString ZQPlayerAudioTrackMediaSettingView::delayCaption(double seconds) {
  // The format comes from a string table: only its first number conversion is filled, by us.
  QString format = text("boxes.audio.delay");
  static const QRegularExpression conversion(R"(%(\.(\d+))?[fgF@])");
  const QRegularExpressionMatch match = conversion.match(format);
  if (!match.hasMatch()) return format;
  const int precision = match.captured(2).isEmpty() ? 6 : match.captured(2).toInt();
  const QString number = match.captured(0).endsWith('g') || match.captured(0).endsWith('@')
                             ? QString::number(seconds, 'g', 6)
                             : QString::number(seconds, 'f', std::min(precision, 9));
  return format.replace(match.capturedStart(0), match.capturedLength(0), number);
}

ZQPlayerAudioTrackMediaSettingView::ZQPlayerAudioTrackMediaSettingView(const std::shared_ptr<ZQPlayerBoxManager>& manager)
    : boxManager(manager) {
  setGeometry(0, 0, 0, 0);
  const double W = manager ? ZQPlayerMediaSettingBoxInterface::panelWidthOf(manager->id(), 0) : 0;
  const int inner = static_cast<int>(std::max(0.0, W - 40));

  delayLbl_ = makeLabel(delayCaption(0));
  delayLbl_->move(20, 20);

  delaySlider_ = new QSlider(Qt::Horizontal, this);
  delaySlider_->setRange(-50, 50);
  delaySlider_->setTickPosition(QSlider::TicksBelow);
  delaySlider_->setTickInterval(10);  // 11 marks over the range
  delaySlider_->setGeometry(20, bottom(delayLbl_) + 10, inner, 19);
  QObject::connect(delaySlider_, &QSlider::valueChanged, this, [this] { ondelaySliderActionWithSender(delaySlider_); });

  const QStringList marks = {"-5s", "0s", "5s"};
  for (int i = 0; i < marks.size(); ++i) {
    QLabel* mark = plainLabel(this, marks[i], ZQUIKitStyle::systemFont(10), 0.9);
    mark->move(static_cast<int>(delaySlider_->x() + i * (delaySlider_->width() - 16) / 2.0), bottom(delaySlider_) + 4);
  }

  QLabel* channelTitle = makeLabel(text("boxes.audio.channel2"));
  channelTitle->move(20, bottom(delaySlider_) + 50);
  channelSegment_ = new ZQSegmentedView(this);
  channelSegment_->setGeometry(20, bottom(channelTitle) + 5, inner, 20);
  QPointer<ZQPlayerAudioTrackMediaSettingView> weak(this);
  channelSegment_->actionBlock = [weak] {
    if (weak) weak->onChannelSegementActionWithSender(weak->channelSegment_);
  };
  channelSegment_->selectedIndex = 0;
  channelSegment_->reload(QStringList{text("boxes.audio.defaultchannel"), text("boxes.audio.left"), text("boxes.audio.right")});

  QLabel* trackTitle = makeLabel(text("boxes.audio.sound"));
  trackTitle->move(20, bottom(channelSegment_) + 30);
  trackComboBox_ = new QComboBox(this);
  trackComboBox_->setEditable(false);
  trackComboBox_->setGeometry(20, bottom(trackTitle) + 5, inner, 30);
  // Light text on the panel's dark material, in the list and in its pop-up.
  QPalette palette = trackComboBox_->palette();
  for (auto role : {QPalette::Button, QPalette::Base, QPalette::Window}) palette.setColor(role, QColor(58, 58, 60));
  for (auto role : {QPalette::ButtonText, QPalette::Text, QPalette::WindowText}) palette.setColor(role, ZQUIKitStyle::white(0.8));
  palette.setColor(QPalette::Highlight, ZQUIKitStyle::colorFromHex("#ff227dff"));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  trackComboBox_->setPalette(palette);
  // Only the user's picks: the list the box hands over selects without a request.
  QObject::connect(trackComboBox_, &QComboBox::activated, this, [this](int index) { comboBoxSelectionDidChange(index); });

  setGeometry(0, 0, static_cast<int>(std::max(0.0, W)), bottom(trackComboBox_) + 60);
  updateDelay(false, 0);
  const QRect combo = trackComboBox_->geometry();
  ZQLog::log(2, "AudioTrackMediaSettingView",
             "function check: init(boxManager:) track list frame: " + std::to_string(combo.x()) + "," +
                 std::to_string(combo.y()) + "," + std::to_string(combo.width()) + "," + std::to_string(combo.height()));
}

ZQPlayerAudioTrackMediaSettingView::~ZQPlayerAudioTrackMediaSettingView() = default;

QLabel* ZQPlayerAudioTrackMediaSettingView::makeLabel(const QString& title) {
  QFont font = ZQUIKitStyle::systemFont(12);
  font.setWeight(QFont::DemiBold);
  return plainLabel(this, title, font, 0.9);
}

void ZQPlayerAudioTrackMediaSettingView::updateDelay(bool notify, double seconds) {
  delayLbl_->setText(delayCaption(seconds));
  delayLbl_->adjustSize();
  if (notify) {
    const auto ms = static_cast<int32_t>(seconds * 1000);
    if (auto d = delegate.lock()) d->setAudioDelay(ms);
  } else {
    const QSignalBlocker quiet(delaySlider_);
    delaySlider_->setValue(static_cast<int>(std::lround(seconds * 10)));
  }
}

void ZQPlayerAudioTrackMediaSettingView::ondelaySliderActionWithSender(QSlider* sender) {
  updateDelay(true, secondsForSliderValue(sender->value()));
}

void ZQPlayerAudioTrackMediaSettingView::onChannelSegementActionWithSender(ZQSegmentedView* sender) {
  const int32_t layout = channelLayoutForSegment(sender ? sender->selectedIndex : std::nullopt);
  if (auto d = delegate.lock()) d->setAudioChannelLayout(layout);
}

void ZQPlayerAudioTrackMediaSettingView::reloadTracks() {
  const QSignalBlocker quiet(trackComboBox_);
  trackComboBox_->clear();
  for (size_t i = 0; i < tracks.size(); ++i) {
    trackComboBox_->addItem(QString::fromStdString(ZQPlayerAudioTrackTitleGenerator::title(tracks[i], static_cast<int>(i))));
  }
  trackComboBox_->setCurrentIndex(-1);
  if (!selectedTrack) return;
  for (size_t i = 0; i < tracks.size(); ++i) {
    if (tracks[i].streamIdx == selectedTrack->streamIdx) trackComboBox_->setCurrentIndex(static_cast<int>(i));
  }
}

void ZQPlayerAudioTrackMediaSettingView::comboBoxSelectionDidChange(int index) {
  if (index < 0 || index >= static_cast<int>(tracks.size())) return;
  const Corvex::CXAudioTrack& chosen = tracks[static_cast<size_t>(index)];
  if (selectedTrack && selectedTrack->streamIdx == chosen.streamIdx) return;
  if (auto d = delegate.lock()) d->selectTrack(chosen);
  // The current entry stays until the engine reports the switch.
  reloadTracks();
}

void ZQPlayerAudioTrackMediaSettingView::hideEvent(QHideEvent* event) {
  trackComboBox_->hidePopup();
  QWidget::hideEvent(event);
}

void ZQPlayerAudioTrackMediaSettingView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ParentChange) trackComboBox_->hidePopup();
  QWidget::changeEvent(event);
}

// The open surface of an empty player window: the open button, the address field with its
// play button, and the text of a magnet link being resolved.
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Foundation/UIKit/Fade/ZQViewFade.h"
#include "Foundation/Util/FileTypes/ZQSourceScheme.h"
#include "Business/Player/Boxes/OpenFile/ZQPlayerOpenFileBox.h"
#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Business/Player/UIManager/ZQPlayerUIManager.h"
#include "Business/Protocols/ZQPlayerBTBoxInterface.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Business/Protocols/ZQPlayerRightSideContainerBoxInterface.h"
#include <QDir>
#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/UIKit/Label/ZQLabel.h"
#include "Foundation/UIKit/Layout/ZQHostFollower.h"
#include "Foundation/UIKit/Responder/ZQFirstResponder.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/UIKit/TextField/ZQTextField.h"
#include "Foundation/Util/Extensions/ColorExtension.h"

namespace {

QString playText() { return ZQUIKitStyle::localized("boxes.openfile.play", "boxes.openfile.play"); }
QString magnetText() {
  return ZQUIKitStyle::localized("boxes.openfile.play.download.download.text2", "解析磁力链");
}
QString parsingText() {
  return ZQUIKitStyle::localized("boxes.bt.download.list.parsing", "boxes.bt.download.list.parsing");
}

constexpr QSize kFieldBackground(312, 42);
constexpr QSize kField(312, 20);
constexpr QSize kPlayButton(103, 52);

QSize imageSize(const QImage& image) { return image.isNull() ? QSize(0, 0) : image.deviceIndependentSize().toSize(); }

// The play label stays inside its button: a second line where one is too short, then a cut with
// the whole text as tool tip.
void fitPlayText(ZQLabel* label, ZQButton* button) {
  if (!label || !button) return;
  const QRect inside = button->geometry().adjusted(6, 2, -6, -2);
  const QSize one = label->sizeHint();
  const int width = std::min(one.width(), inside.width());
  const int height = width < one.width() ? std::min(label->heightForWidth(width), inside.height()) : one.height();
  label->setGeometry(inside.x() + (inside.width() - width) / 2, inside.y() + (inside.height() - height) / 2, width, height);
  const QString tip = label->isTruncated() ? label->stringValue() : QString();
  label->setToolTip(tip);
  button->setToolTip(tip);
}

}  // namespace

QWidget* ZQPlayerOpenFileBox::openFileView() {
  if (!openFileView_) buildSurface();
  return openFileView_;
}

void ZQPlayerOpenFileBox::buildSurface() {
  openFileView_ = new QWidget();
  openFileView_->setAttribute(Qt::WA_TranslucentBackground);

  const QImage openImage = zqPlayerImageNamed("open");
  openFileButton_ = new QPushButton(openFileView_);
  openFileButton_->setFlat(true);
  openFileButton_->setCheckable(true);
  openFileButton_->setIcon(QIcon(QPixmap::fromImage(openImage)));
  openFileButton_->setIconSize(imageSize(openImage));
  openFileButton_->setFixedSize(imageSize(openImage));
  openFileButton_->setStyleSheet("QPushButton { border: none; background: transparent; }");
  openFileButton_->setToolTip(ZQUIKitStyle::localized("boxes.openfile.openfile", ""));
  QObject::connect(openFileButton_, &QPushButton::clicked, openFileButton_, [this] {
    openFileButton_->setChecked(false);
    showOpenPanel();
  });

  openResourceTFBg_ = new ZQButton(openFileView_);
  openResourceTFBg_->setCellNormalBackgroundColor(Qt::white);
  openResourceTFBg_->setCellHighlightedBackgroundColor(Qt::white);
  openResourceTFBg_->setTitle("");
  openResourceTFBg_->setFixedSize(kFieldBackground);
  openResourceTFBg_->setStyleSheet("border: 1px solid #6A6C76;");

  openResourceUrlTF_ = new ZQTextField(openFileView_);
  openResourceUrlTF_->setObjectName("openResourceUrlTF");
  openResourceUrlTF_->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  openResourceUrlTF_->setTextColor(QColor("#333333"));
  openResourceUrlTF_->setPlaceholderText(ZQUIKitStyle::localized("boxes.openfile.enter", "boxes.openfile.enter"));
  QPalette palette = openResourceUrlTF_->palette();
  palette.setColor(QPalette::PlaceholderText, QColor("#858583"));
  openResourceUrlTF_->setPalette(palette);
  QFont fieldFont = openResourceUrlTF_->font();
  fieldFont.setPixelSize(14);
  openResourceUrlTF_->setFont(fieldFont);
  openResourceUrlTF_->setFixedSize(kField);
  QObject::connect(openResourceUrlTF_, &QLineEdit::textEdited, openResourceUrlTF_, [this] { controlTextDidChange(); });
  QObject::connect(openResourceUrlTF_, &QLineEdit::returnPressed, openResourceUrlTF_, [this] { openRemoteUrl(); });

  clickPlayBtn_ = new ZQButton(openFileView_);
  clickPlayBtn_->setObjectName("clickPlayBtn");
  const QImage buttonImage = zqPlayerImageNamed("player_button_bg");
  clickPlayBtn_->setImage(buttonImage, ZQButton::kStateOn);
  clickPlayBtn_->setFixedSize(kPlayButton);
  clickPlayBtn_->addTarget(openFileView_, [this](ZQButton*) { openRemoteUrl(); });

  clickPlayText_ = new ZQLabel(openFileView_);
  clickPlayText_->setObjectName("clickPlayText");
  clickPlayText_->setTextColor(QColor("#FEFEFF"));
  clickPlayText_->setAlignment(Qt::AlignCenter);
  QFont labelFont = clickPlayText_->font();
  labelFont.setPixelSize(14);
  clickPlayText_->setFont(labelFont);
  clickPlayText_->setMaximumNumberOfLines(2);
  clickPlayText_->setLineBreakMode(ZQLineBreakMode::WordWrapping);
  clickPlayText_->setText(playText());

  const QImage top = zqPlayerImageNamed("player_top");
  topImage_ = new QLabel(openFileView_);
  topImage_->setPixmap(QPixmap::fromImage(top));
  topImage_->setFixedSize(imageSize(top));
  topImage_->setAttribute(Qt::WA_TransparentForMouseEvents);

  // Once the surface (or, in the mini window, its address row) hides, the keys are the player's again.
  ZQFirstResponder::giveBackFocusOnHide(openFileView_);
  ZQFirstResponder::giveBackFocusOnHide(openResourceUrlTF_);
}

void ZQPlayerOpenFileBox::attachSurface(QWidget* layer) {
  QWidget* surface = openFileView();
  surface->setParent(layer);
  layoutSurface();
  surface->show();
}

void ZQPlayerOpenFileBox::layoutSurface() {
  QWidget* host = openFileView_ ? openFileView_->parentWidget() : nullptr;
  if (!host) return;
  // The container: as wide as the address row, tall enough for the picture and the rows.
  const int rowWidth = kFieldBackground.width() + kPlayButton.width();
  const int buttonTop = topImage_->height() > 0 ? 88 : 0;
  const int rowTop = buttonTop + openFileButton_->height() + 30;
  const int height = std::max(rowTop + kPlayButton.height(), topImage_->height());
  const int width = std::max(rowWidth, topImage_->width());
  ZQHostFollower::follow(openFileView_, host, [width, height](const QRect& h) {
    return QRect(h.width() / 2 - width / 2, h.height() / 2 - 50 - height / 2, width, height);
  });
  topImage_->move(width / 2 - 20 - topImage_->width() / 2, 0);
  openFileButton_->move(width / 2 - openFileButton_->width() / 2, buttonTop);
  const int playLeft = kFieldBackground.width();
  clickPlayBtn_->move(playLeft, rowTop);
  const int backgroundCentreY = rowTop + kPlayButton.height() / 2 - 1;
  openResourceTFBg_->move(0, backgroundCentreY - kFieldBackground.height() / 2);
  openResourceUrlTF_->move(8, backgroundCentreY - kField.height() / 2);
  fitPlayText(clickPlayText_, clickPlayBtn_);
  topImage_->raise();
}

void ZQPlayerOpenFileBox::playerWindowSwitchMiniMode(bool mini) {
  for (QWidget* view : std::initializer_list<QWidget*>{openResourceTFBg_, openResourceUrlTF_, clickPlayBtn_,
                                                       clickPlayText_}) {
    ZQViewFade::setHiddenAnimated(view, mini);
  }
}

void ZQPlayerOpenFileBox::controlTextDidChange() {
  if (!openResourceUrlTF_) return;
  // Typing here wants the video area: the right-side panel gives way.
  eachOf<ZQPlayerRightSideContainerBoxInterface>(
      [](ZQPlayerRightSideContainerBoxInterface& container) { container.hideCurrentContentView(); });
  // The text stays as typed (a path may hold spaces anywhere); only the label looks past the blanks.
  const QString trimmed = openResourceUrlTF_->stringValue().trimmed();
  // The plug-in address form joins here once a plug-in module answers on the bus.
  clickPlayText_->setText(trimmed.startsWith("magnet") ? magnetText() : playText());
  layoutSurface();
}

void ZQPlayerOpenFileBox::openRemoteUrl() {
  lastClickedMagnet_ = false;
  if (!openResourceUrlTF_) return;
  const QString text = openResourceUrlTF_->stringValue().trimmed();
  auto manager = boxManager();
  if (!manager) return;
  if (text.startsWith("magnet")) {
    lastClickedMagnet_ = true;
    ZQDelegateManager::notify<ZQPlayerBTBoxInterface>(
        manager->id(), [&](ZQPlayerBTBoxInterface& bt) { bt.open(text.toStdString()); });
    return;
  }
  const auto address = playableAddress(text);
  if (!address) return;
  if (auto reason = ZQSourceScheme::refusal(*address)) {
    presentAlert(QString::fromStdString(*reason));
    return;
  }
  ZQDelegateManager::notify<ZQPlayerControlBoxInterface>(
      manager->id(), [&](ZQPlayerControlBoxInterface& facade) { facade.play(*address, true); });
}

std::optional<std::string> ZQPlayerOpenFileBox::playableAddress(const QString& typed) {
  const QString text = typed.trimmed();
  if (text.isEmpty()) return std::nullopt;
  // A path of this machine ("/...", "~/..."), as a user pastes it from a file manager.
  if (text.startsWith('/') || text.startsWith("~/")) {
    QString path = text;
    if (path.startsWith("~/")) path = QDir::homePath() + path.mid(1);
    return QUrl::fromLocalFile(QDir::cleanPath(path)).toString(QUrl::FullyEncoded).toStdString();
  }
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty()) return std::nullopt;
  return text.toStdString();
}

void ZQPlayerOpenFileBox::onMagnetParseStart() {
  if (!lastClickedMagnet_ || !clickPlayBtn_) return;
  clickPlayBtn_->setEnabled(false);
  clickPlayText_->setText(parsingText());
  fitPlayText(clickPlayText_, clickPlayBtn_);
  if (timer_) timer_->deleteLater();
  timer_ = new QTimer(clickPlayBtn_);
  timer_->setInterval(1000);
  QObject::connect(timer_, &QTimer::timeout, clickPlayBtn_, [this] { updateParsingDots(); });
  timer_->start();
}

void ZQPlayerOpenFileBox::updateParsingDots() {
  if (!clickPlayText_) return;
  // The parsing text followed by one, two, three, then no dot.
  const QString text = clickPlayText_->stringValue();
  const QString base = parsingText();
  if (text.endsWith("...")) clickPlayText_->setText(base);
  else if (text.endsWith("..")) clickPlayText_->setText(base + "...");
  else if (text.endsWith(".")) clickPlayText_->setText(base + "..");
  else clickPlayText_->setText(base + ".");
  fitPlayText(clickPlayText_, clickPlayBtn_);
}

void ZQPlayerOpenFileBox::onMagnetParseEnd() {
  if (!lastClickedMagnet_ || !clickPlayBtn_) return;
  lastClickedMagnet_ = false;
  clickPlayBtn_->setEnabled(true);
  if (timer_) {
    timer_->stop();
    timer_->deleteLater();
  }
  clickPlayText_->setText(magnetText());
  fitPlayText(clickPlayText_, clickPlayBtn_);
}

#include "Business/Player/Boxes/DMR/View/ZQPlayerDMRView.h"

#include <QEvent>
#include <QGuiApplication>
#include <QImageReader>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/DMR/ZQRendererIdentity.h"
#include "Business/Player/Boxes/PlayerEngine/ZQPlayerEngineBox.h"
#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Protocols/ZQPlayerEngineBoxInterface.h"
#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/UIKit/ImageView/ZQImageView.h"
#include "Foundation/UIKit/Label/ZQLabel.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/UIKit/TextField/ZQTextField.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"

namespace {

QString text(const char* key) { return ZQUIKitStyle::localized(key, ""); }

ZQLabel* makeLabel(QWidget* parent, const char* name, const QString& content, double size, const char* color) {
  auto* label = new ZQLabel(parent);
  label->setObjectName(name);
  label->setText(content);
  label->setFont(ZQUIKitStyle::systemFont(size, false));
  label->setTextColor(ZQUIKitStyle::colorFromHex(color));
  label->adjustSize();
  return label;
}

}  // namespace

ZQPlayerDMRView::ZQPlayerDMRView(const std::shared_ptr<ZQPlayerBoxManager>& manager, QWidget* parent)
    : QWidget(parent), boxManager(manager) {
  setupUI();
}

QString ZQPlayerDMRView::currentDeviceName() {
  const auto stored = ZQPreference::defaults().stringForKey("dlnaNameKey");
  return stored ? QString::fromStdString(*stored) : QString::fromStdString(ZQRendererIdentity::defaultName());
}

void ZQPlayerDMRView::setupUI() {
  setAutoFillBackground(true);
  setPalette(QPalette(Qt::white));
  // "投屏设置": the renderer settings.
  makeLabel(this, "title", text("boxes.tool.dlna.title"), 16, "#272727");

  auto* close = new ZQButton(this);
  close->setObjectName("close");
  close->setImage(zqPlayerImageNamed("player_dlna_close"), ZQButton::kStateOn);
  close->setGeometry(15, 12, 14, 14);
  close->addTarget(this, [this](ZQButton*) { onCloseClick(); });

  makeLabel(this, "refreshTitle", text("boxes.tool.dlna.refreshTitle"), 14, "#666666");
  refreshMessage = new ZQButton(this);
  refreshMessage->setObjectName("refreshMessage");
  refreshMessage->setTitle(text("boxes.tool.dlna.refreshMessage"));
  refreshMessage->setFont(ZQUIKitStyle::systemFont(14, false));
  setRefreshColor("#208EFF");
  refreshMessage->adjustSize();
  refreshMessage->setCursor(Qt::ArrowCursor);
  refreshMessage->installEventFilter(this);
  refreshMessage->addTarget(this, [this](ZQButton*) { onRefreshClick(); });

  auto* message = makeLabel(this, "message", text("boxes.tool.dlna.message"), 14, "#656565");
  message->setMaximumNumberOfLines(4);
  message->setLineBreakMode(ZQLineBreakMode::WordWrapping);
  message->setFixedWidth(260);
  // As tall as its lines: a one-line height showed only the first of them.
  message->setFixedHeight(message->heightForWidth(260));

  auto* pictureView = new ZQImageView(this);
  pictureView->setImage(zqPlayerImageNamed("player_dlna_image"));
  pictureView->resize(196, 222);
  picture = pictureView;

  makeLabel(this, "deviceNameTitle", text("boxes.tool.dlna.deviceNameTitle"), 14, "#656565");
  auto* frame = new QWidget(this);
  frame->setObjectName("nameFrame");
  frame->setStyleSheet("#nameFrame { border: 1px solid #D2D5DD; }");
  frame->setGeometry(15, 142, 253, 34);

  deviceNameMessage = new ZQTextField(this);
  deviceNameMessage->setObjectName("deviceName");
  deviceNameMessage->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  deviceNameMessage->setStringValue(currentDeviceName());
  deviceNameMessage->setTextColor(ZQUIKitStyle::colorFromHex("#656565"));
  deviceNameMessage->setFont(ZQUIKitStyle::systemFont(14, false));
  deviceNameMessage->setFrame(false);
  QObject::connect(deviceNameMessage, &QLineEdit::textEdited, this, [this] { controlTextDidChange(); });

  checkButton = new QCheckBox(text("boxes.tool.dlna.checkButton"), this);
  checkButton->setObjectName("checkButton");
  checkButton->setTristate(false);
  checkButton->setChecked(false);
  checkButton->setFont(ZQUIKitStyle::systemFont(14, false));
  checkButton->adjustSize();
  checkButton->move(15, 49);
  QObject::connect(checkButton, &QCheckBox::clicked, this, [this] { chekcAction(); });
  resize(520, 400);
}

void ZQPlayerDMRView::setRefreshColor(const char* hex) {
  if (refreshMessage) refreshMessage->setColor(ZQUIKitStyle::colorFromHex(hex), ZQButton::kStateOn);
}

void ZQPlayerDMRView::resizeEvent(QResizeEvent*) {
  const int w = width(), h = height();
  if (auto* title = findChild<ZQLabel*>("title")) title->move((w - title->width()) / 2, 8);
  auto* caption = findChild<ZQLabel*>("refreshTitle");
  if (caption) caption->move(15, h - 40 - caption->height());
  if (caption && refreshMessage) {
    refreshMessage->move(caption->x() + caption->width() + 7, caption->y() + caption->height() - refreshMessage->height());
  }
  if (auto* message = findChild<ZQLabel*>("message")) message->move(15, h - 138 - message->height());
  if (picture) picture->move(w - 20 - picture->width(), 95);
  if (auto* name = findChild<ZQLabel*>("deviceNameTitle")) name->move(15, 111);
  if (deviceNameMessage) {
    deviceNameMessage->resize(253 - 10, deviceNameMessage->sizeHint().height());
    deviceNameMessage->move(20, 142 + (34 - deviceNameMessage->height()) / 2);
  }
}

void ZQPlayerDMRView::chekcAction() {
  ZQPreference::setValue(zq::platform::DefaultsValue(checkButton && checkButton->isChecked()), "dmrKey");
}

void ZQPlayerDMRView::controlTextDidChange() {
  const std::string name = deviceNameMessage ? deviceNameMessage->stringValue().toStdString()
                                             : ZQRendererIdentity::defaultName();
  ZQPreference::setValue(zq::platform::DefaultsValue(name), "dlnaNameKey");
}

void ZQPlayerDMRView::onRefreshClick() {
  auto manager = boxManager.lock();
  if (!manager) return;
  const std::string name = ZQRendererIdentity::defaultName();
  const std::string uuid = ZQPlayerEngineBox::rendererUUID(manager);
  ZQDelegateManager::notify<ZQPlayerEngineBoxInterface>(manager->id(), [&](ZQPlayerEngineBoxInterface& engine) {
    if (auto* box = dynamic_cast<ZQPlayerEngineBox*>(&engine)) box->startDMR(name, uuid);
  });
}

void ZQPlayerDMRView::onCloseClick() {
  if (QWidget* top = window()) top->close();
}

bool ZQPlayerDMRView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == refreshMessage) {
    if (event->type() == QEvent::Enter) {
      QGuiApplication::setOverrideCursor(Qt::PointingHandCursor);
      setRefreshColor("#63B8FF");
    } else if (event->type() == QEvent::Leave) {
      QGuiApplication::restoreOverrideCursor();
      refreshMessage->setDown(false);
      setRefreshColor("#208EFF");
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ZQPlayerDMRView::mousePressEvent(QMouseEvent* event) {
  if (deviceNameMessage) deviceNameMessage->setFocus(Qt::MouseFocusReason);
  QWidget::mousePressEvent(event);
}

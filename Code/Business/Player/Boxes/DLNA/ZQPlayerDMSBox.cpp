// The casting box: the tool item, the overlay, casting, pause, stop and the way back to local play.
#include "Business/Player/Boxes/DLNA/ZQPlayerDMSBox.h"

#include <filesystem>

#include <QFileInfo>
#include <QtMath>
#include <algorithm>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/DLNA/View/ZQPlayerDMSView.h"
#include "Business/Player/Boxes/DLNA/View/ZQPlayerDMSViewController.h"
#include "Business/Player/Boxes/DLNA/View/ZQPlayerDMSWindowController.h"
#include "Business/Player/Boxes/DLNA/ZQPlayerDMSText.h"
#include "Business/Player/Boxes/PlayerEngine/ZQPlayerEngineBox.h"
#include "Business/Player/PlayList/Model/ZQBookMark.h"
#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Business/Player/UIManager/ZQPlayerUIManager.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Business/Protocols/ZQPlayerToolBoxInterface.h"
#include "Business/Player/Boxes/DMR/ZQRendererIdentity.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Foundation/UIKit/Alert/ZQAlert.h"
#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/UIKit/ImageView/ZQImageView.h"
#include "Foundation/UIKit/Label/ZQLabel.h"
#include "Foundation/UIKit/Text/ZQTextLayout.h"
#include "Foundation/UIKit/Layout/ZQHostFollower.h"
#include "Foundation/UIKit/Scene/ZQSceneRegistry.h"
#include "Foundation/Util/Log/ZQLog.h"

using zq::platform::DispatchQueue;

namespace {

Corvex::DLNAPlayerSettings& playerSettings() {
  static Corvex::DLNAPlayerSettings settings;
  return settings;
}

std::function<void(const QString&)>& errorPresenter() {
  static std::function<void(const QString&)> presenter = [](const QString& message) {
    ZQAlert::show(std::nullopt, message, ZQAlertStyle::critical);
  };
  return presenter;
}

bool isLocalFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// Hands the DLNA player's events to the box on the main queue.
class DLNAEventForwarder : public Corvex::AppleDLNAEventDelegator {
 public:
  explicit DLNAEventForwarder(std::weak_ptr<ZQPlayerDMSBox> box) : box_(std::move(box)) {}
  void onDMRAdded(std::shared_ptr<Corvex::DMRInfo> info) override {
    DispatchQueue::main()->async([box = box_, info] {
      if (auto self = box.lock()) self->onDMRAdded(info);
    });
  }
  void onDMRRemoved(std::shared_ptr<Corvex::DMRInfo> info) override {
    DispatchQueue::main()->async([box = box_, info] {
      if (auto self = box.lock()) self->onDMRRemoved(info);
    });
  }

 private:
  std::weak_ptr<ZQPlayerDMSBox> box_;
};

constexpr int kTitleWidth = 320;
constexpr int kTitleHeight = 18;
constexpr int kImageGap = 80;
constexpr int kMessageWidth = 220;
constexpr int kMessageHeight = 40;
constexpr int kBackWidth = 150;
constexpr int kBackHeight = 35;
constexpr int kBackGap = 30;

}  // namespace

ZQPlayerDMSBox::ZQPlayerDMSBox() : timerQueue_(DispatchQueue::serial("ZQPlayerDMSBox.timer")) {}

ZQPlayerDMSBox::~ZQPlayerDMSBox() {
  cancelTimer();
  if (player_) player_->stopDLNA();
  // An overlay inside the controls layer goes with the layer; one never placed is the box's own.
  if (dmsView_ && !dmsView_->parent()) delete dmsView_.data();
}

void ZQPlayerDMSBox::setPlayerSettings(const Corvex::DLNAPlayerSettings& settings) { playerSettings() = settings; }

void ZQPlayerDMSBox::setErrorPresenter(std::function<void(const QString&)> presenter) {
  errorPresenter() = std::move(presenter);
}

void ZQPlayerDMSBox::init(const ZQPlayerBoxParameters& parameters) {
  connectName_.clear();
  ZQPlayerBaseBox::init(parameters);
  if (boxManager()) {
    registerRole<ZQPlayerToolBoxEvent>();
    registerRole<ZQPlayerEngineBoxEvent>();
    registerRole<ZQPlayerDMSInterface>();
    registerRole<ZQPlayerWindowEvent>();
  }
  // "向外投屏" / "将媒体投送至其他设备播放"
  toolItem_ = std::make_shared<ZQPlayerToolItem>(ZQPlayerToolType::File,
                                                 zqDMSText("boxes.tool.dlna.dms").toStdString(), std::nullopt,
                                                 kToolItemPriority, false, kToolItemKey, nullptr,
                                                 zqDMSText("boxes.tool.dlna.dms.toopTip").toStdString());
  for (const auto& tools : allOf<ZQPlayerToolBoxInterface>()) tools->addToolItem(toolItem_);
}

std::string ZQPlayerDMSBox::clientUUID() const {
  auto manager = boxManager();
  return ZQRendererIdentity::uuid("dms", manager ? manager->id() : std::nullopt);
}

// The renderer this installation announces, whichever of its windows runs it: every UUID that
// begins so is skipped, and a player never offers itself.
std::string ZQPlayerDMSBox::ownRendererUUID() const { return ZQRendererIdentity::uuid("dmr", std::nullopt); }

// --- Overlay ---

void ZQPlayerDMSBox::makeOverlay() {
  auto* view = new QWidget;
  view->setAttribute(Qt::WA_TranslucentBackground);
  titleView_ = new ZQLabel(view);
  titleView_->setFont(ZQUIKitStyle::systemFont(12));
  titleView_->setTextColor(ZQUIKitStyle::colorFromHex("#A6FFFFFF"));
  titleView_->setAlignment(Qt::AlignCenter);
  imageView_ = new ZQImageView(view);
  const QImage image = zqPlayerImageNamed("player_dlna_projection_connect");
  imageView_->setImage(image);
  const QSize imageSize = image.isNull() ? QSize(120, 90) : image.size() / std::max<qreal>(1, image.devicePixelRatio());
  connectMessage_ = new ZQLabel(view);
  connectMessage_->setFont(ZQUIKitStyle::systemFont(14));
  connectMessage_->setTextColor(ZQUIKitStyle::colorFromHex("#CCFFFFFF"));
  connectMessage_->setAlignment(Qt::AlignCenter);
  // "Connected to the device:" and the device's name on the lines below, cut at its end if need be.
  connectMessage_->setMaximumNumberOfLines(3);
  connectMessage_->setLineBreakMode(ZQLineBreakMode::WordWrapping);
  connectMessage_->setTruncatesLastVisibleLine(true);
  connectMessage_->setAllowsExpansionToolTips(true);
  backButton_ = new ZQButton(view);
  backButton_->setCellNormalBackgroundColor(ZQUIKitStyle::colorFromHex("#208EFF"));
  backButton_->setCellHighlightedBackgroundColor(ZQUIKitStyle::colorFromHex("#208EFF"));
  backButton_->setColor(Qt::white, ZQButton::kCellNormalText);
  backButton_->setColor(Qt::white, ZQButton::kCellHighlightedText);
  backButton_->setTitle(zqDMSText("boxes.tool.dlna.dms.back"));  // "切回到本地播放"
  std::weak_ptr<ZQPlayerDMSBox> weak = std::static_pointer_cast<ZQPlayerDMSBox>(shared_from_this());
  backButton_->addTarget(view, [weak](ZQButton*) {
    if (auto self = weak.lock()) self->backToLocal();
  });
  // Fixed at creation: the labels keep the size of their sample texts.
  const int width = std::max({kTitleWidth, imageSize.width(), kBackWidth});
  titleView_->setGeometry((width - kTitleWidth) / 2, 0, kTitleWidth, kTitleHeight);
  const int imageTop = kTitleHeight + kImageGap;
  imageView_->setGeometry((width - imageSize.width()) / 2, imageTop, imageSize.width(), imageSize.height());
  // The message sits inside the television's screen (the upper 70 % of the picture), in up to three lines.
  const int messageWidth = std::min(kMessageWidth, imageSize.width() * 110 / 160);
  const int messageHeight = std::max(kMessageHeight, qCeil(3 * ZQTextLayout::lineHeight(connectMessage_->font())));
  const int screenCentre = imageTop + imageSize.height() * 48 / 110;
  connectMessage_->setGeometry((width - messageWidth) / 2, screenCentre - messageHeight / 2, messageWidth, messageHeight);
  const int backTop = imageTop + imageSize.height() + kBackGap;
  backButton_->setGeometry((width - kBackWidth) / 2, backTop, kBackWidth, kBackHeight);
  view->resize(width, backTop + kBackHeight);
  dmsView_ = view;
}

void ZQPlayerDMSBox::boxLoadView() {
  if (!dmsView_) makeOverlay();
  auto ui = UIManager();
  QWidget* host = ui ? static_cast<QWidget*>(ui->attachLayout.data()) : nullptr;
  dmsView_->setParent(nullptr);
  if (!host) return;
  dmsView_->setParent(host);
  dmsView_->hide();
  const QSize size = dmsView_->size();
  ZQHostFollower::follow(dmsView_, host, [size](const QRect& hostRect) {
    return QRect((hostRect.width() - size.width()) / 2, (hostRect.height() - size.height()) / 2, size.width(),
                 size.height());
  });
}

// --- Tool item and the renderer list ---

void ZQPlayerDMSBox::onToolItemClickWithItem(const ZQPlayerToolItemRef& item) {
  if (!item || item->name != zqDMSText("boxes.tool.dlna.dms").toStdString()) return;
  if (!player_) startDLNA();
  showDMSWindow();
}

void ZQPlayerDMSBox::startDLNA() {
  auto player = std::make_shared<Corvex::AppleDLNAPlayer>();
  player->setSettings(playerSettings());
  dlnaEvents_ = std::make_shared<DLNAEventForwarder>(std::static_pointer_cast<ZQPlayerDMSBox>(shared_from_this()));
  player->setEventHandler(dlnaEvents_);
  {
    std::lock_guard lock(playerMutex_);
    player_ = player;
  }
  ZQLog::log(2, TAG(), "startDLNAPlayer");
  player->startDLNA(clientUUID(), ownRendererUUID());
}

void ZQPlayerDMSBox::showDMSWindow() {
  if (controller_) {
    controller_->showWindow();
  } else {
    ZQPlayerDMSWindowController::registerScene();
    auto made = ZQSceneRegistry::instantiate(ZQPlayerDMSWindowController::kSceneIdentifier);
    if (std::dynamic_pointer_cast<ZQPlayerDMSWindowController>(made)) controller_ = made;
    if (!controller_) return;
    controller_->showWindow();
  }
  if (!viewController_) {
    auto content = std::dynamic_pointer_cast<ZQPlayerDMSViewController>(controller_->contentViewController());
    if (!content) return;
    viewController_ = content;
    content->setupDLNAView(boxManager());
    if (content->dlnaView) {
      content->dlnaView->setDeletgate(std::dynamic_pointer_cast<ZQPlayerDMSViewEvent>(shared_from_this()));
    }
  }
}

void ZQPlayerDMSBox::onDMRAdded(std::shared_ptr<Corvex::DMRInfo> info) {
  ZQLog::log(2, TAG(), "onDMRAdded name=" + info->dmrName.value_or(""));
  ZQLog::log(2, TAG(), "onDMRAdded uuid=" + info->dmrUUID.value_or(""));
  std::weak_ptr<ZQPlayerDMSBox> weak = std::static_pointer_cast<ZQPlayerDMSBox>(shared_from_this());
  DispatchQueue::main()->async([weak, info] {
    auto self = weak.lock();
    if (self && self->viewController_ && self->viewController_->dlnaView) self->viewController_->dlnaView->addDMR(info);
  });
}

void ZQPlayerDMSBox::onDMRRemoved(std::shared_ptr<Corvex::DMRInfo> info) {
  ZQLog::log(2, TAG(), "onDMRRemoved name=" + info->dmrName.value_or(""));
  ZQLog::log(2, TAG(), "onDMRRemoved uuid=" + info->dmrUUID.value_or(""));
  std::weak_ptr<ZQPlayerDMSBox> weak = std::static_pointer_cast<ZQPlayerDMSBox>(shared_from_this());
  DispatchQueue::main()->async([weak, info] {
    auto self = weak.lock();
    if (!self) return;
    // The renderer being cast to has left: the file goes on here, from where the renderer was.
    const auto active = self->player_ ? self->player_->actDMRUUID() : std::nullopt;
    if (active && info->dmrUUID == active && self->playingPath_) self->backToLocal();
    if (self->viewController_ && self->viewController_->dlnaView) self->viewController_->dlnaView->removeDMR(info);
  });
}

void ZQPlayerDMSBox::loadRenderers(ZQPlayerDMSView& view) {
  std::vector<std::shared_ptr<Corvex::DMRInfo>> data;
  if (player_) {
    if (auto all = player_->getAllDMRInfo()) data = *all;
  }
  view.setData(std::move(data));
}

void ZQPlayerDMSBox::updateActDMRUUID(const std::string& uuid) {
  ZQLog::log(2, TAG(), "updateActDMRUUID=" + uuid);
  for (const auto& listener : allOf<ZQPlayerDMSEvent>()) listener->onActDMRUUIDChange(uuid);
  if (player_) player_->setActDMRUUID(uuid);
}

void ZQPlayerDMSBox::onConnect(bool isConnect, const std::string& name) {
  connectName_ = name;
  ZQLog::log(2, TAG(), "已经连接设备");
  // "已经连接设备:\n"
  if (connectMessage_) connectMessage_->setText(zqDMSText("boxes.tool.dlna.dms.hasConnectDeivce") + QString::fromStdString(name));
  if (!isConnect) backToLocal();
}

// --- Casting ---

template <class F>
void ZQPlayerDMSBox::postEngineEvent(F&& send) {
  std::weak_ptr<ZQPlayerDMSBox> weak = std::static_pointer_cast<ZQPlayerDMSBox>(shared_from_this());
  DispatchQueue::main()->async([weak, send = std::forward<F>(send)]() mutable {
    if (auto self = weak.lock()) self->eachOf<ZQPlayerEngineBoxEvent>(send);
  });
}

void ZQPlayerDMSBox::play(const std::string& path) {
  ZQLog::log(2, TAG(), "play=" + path);
  const bool placeholder = path.find(kEmptyURLMark) != std::string::npos;
  if (!isLocalFile(path) && !placeholder) {
    // "不支持网络视频的投屏": streams, torrents and anything else that is not a local file.
    errorPresenter()(zqDMSText("boxes.tool.dlna.dms.net.error"));
    return;
  }
  if (playingPath_ == path) return;
  if (path.empty() || placeholder) return;
  running_ = true;
  playingPath_ = path;
  postEngineEvent([](ZQPlayerEngineBoxEvent& l) { l.onPlayerSourceWillChanged(); });
  const QUrl url = QUrl::fromLocalFile(QString::fromStdString(path));
  ZQBookMark::startAccessing(url);
  if (player_) player_->startPlay(QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString());
  ZQLog::log(2, TAG(), "设备连接中");
  // "设备连接中:\n"
  if (connectMessage_) {
    connectMessage_->setText(zqDMSText("boxes.tool.dlna.dms.device.connecting") + QString::fromStdString(connectName_));
  }
  startStatusTimer(1000);
  postEngineEvent([](ZQPlayerEngineBoxEvent& l) { l.onPlayerSourceDidChanged(); });
  auto& defaults = ZQPreference::defaults();
  if (defaults.boolForKey(ZQPlayerEngineBox::kOpenMediaToRecentKey) &&
      !defaults.boolForKey(ZQPlayerEngineBox::kEnableInPrivateKey)) {
    ZQPlayerEngineBox::noteRecentDocument(url);
  }
}

void ZQPlayerDMSBox::pause(bool pause) {
  ZQLog::log(2, TAG(), "pause");
  if (player_) {
    const int32_t status = player_->playStatus();
    if (pause && status != 0) return;
    if (!pause && status == 0) return;
    player_->pausePlay(pause);
  } else if (pause) {
    return;
  }
  if (pause) {
    cancelTimer();
  } else {
    auto self = std::static_pointer_cast<ZQPlayerDMSBox>(shared_from_this());
    DispatchQueue::main()->asyncAfter(std::chrono::milliseconds(1000), [self] { self->startProgressTimer(); });
  }
  postEngineEvent([pause](ZQPlayerEngineBoxEvent& l) { l.onPlayerPauseChangedWithPause(pause); });
}

void ZQPlayerDMSBox::notifyPauseChanged(bool pause) {
  postEngineEvent([pause](ZQPlayerEngineBoxEvent& l) { l.onPlayerPauseChangedWithPause(pause); });
}

void ZQPlayerDMSBox::stop(bool fail) {
  ZQLog::log(2, TAG(), "stop");
  running_ = false;
  postEngineEvent([fail](ZQPlayerEngineBoxEvent& l) { l.onPlayerWillStopWithFail(fail); });
  if (playingPath_) {
    ZQBookMark::stopAccessing(QUrl::fromLocalFile(QString::fromStdString(*playingPath_)));
    playingPath_.reset();
  }
  // The renderer stays chosen, so the next play is cast again.
  if (player_) player_->stopPlay();
  cancelTimer();
  postEngineEvent([fail](ZQPlayerEngineBoxEvent& l) { l.onPlayerDidStopWithFail(fail); });
}

std::optional<QUrl> ZQPlayerDMSBox::castingURL() {
  if (!playingPath_ || playingPath_->empty()) return std::nullopt;
  return QUrl::fromLocalFile(QString::fromStdString(*playingPath_));
}

void ZQPlayerDMSBox::backToLocal() {
  const int64_t position = player_ ? player_->getVideoNowTime() : 0;
  const std::optional<std::string> path = playingPath_;
  if (viewController_ && viewController_->dlnaView) {
    viewController_->dlnaView->disconnect();
  } else {
    // No renderer list: the same steps as its disconnect.
    for (const auto& facade : allOf<ZQPlayerControlBoxInterface>()) facade->stop(false);
    updateActDMRUUID("");
  }
  std::weak_ptr<ZQPlayerDMSBox> weak = std::static_pointer_cast<ZQPlayerDMSBox>(shared_from_this());
  DispatchQueue::main()->asyncAfter(std::chrono::milliseconds(300), [weak, path, position] {
    auto self = weak.lock();
    if (!self || !path) return;
    for (const auto& facade : self->allOf<ZQPlayerControlBoxInterface>()) {
      facade->play(*path, true);
      facade->seek(position, false);
    }
  });
}

// --- Engine and window notifications ---

void ZQPlayerDMSBox::onPlayerSourceWillChanged() {
  for (const auto& facade : allOf<ZQPlayerControlBoxInterface>()) {
    const bool active = facade->isDMRActive();
    ZQLog::log(2, TAG(), std::string("onPlayerSourceWillChanged=") + (active ? "true" : "false"));
    if (dmsView_) dmsView_->setVisible(active);
  }
}

void ZQPlayerDMSBox::onPlayerSourceDidChanged() {
  std::string path;
  for (const auto& facade : allOf<ZQPlayerControlBoxInterface>()) {
    const QUrl url = facade->currentURL();
    path = url.isLocalFile() ? url.toLocalFile().toStdString() : url.path().toStdString();
  }
  if (isLocalFile(path) && titleView_) {
    // "正在播放:"
    titleView_->setText(zqDMSText("boxes.tool.dlna.dms.isplaying") +
                        QFileInfo(QString::fromStdString(path)).fileName());
  }
}

void ZQPlayerDMSBox::onPlayerDidStopWithFail(bool) {
  ZQLog::log(2, TAG(), "onPlayerDidStop");
  if (dmsView_) dmsView_->hide();
}

void ZQPlayerDMSBox::playerWindowWiilClose() {
  ZQLog::log(2, TAG(), "stopDLNAPlayer");
  cancelTimer();
  if (player_) player_->stopDLNA();
}

void ZQPlayerDMSBox::playerWindowSwitchMiniMode(bool isMiniMode) {
  if (titleView_) titleView_->setVisible(!isMiniMode);
  if (backButton_) backButton_->setVisible(!isMiniMode);
}

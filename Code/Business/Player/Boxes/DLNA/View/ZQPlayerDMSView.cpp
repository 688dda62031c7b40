// The renderer list view: search countdown, rows, selection and the connect state machine.
#include "Business/Player/Boxes/DLNA/View/ZQPlayerDMSView.h"

#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/DLNA/ZQPlayerDMSText.h"
#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Business/Protocols/ZQPlayerDMSInterface.h"
#include "Corvex/AppleDLNAPlayer.h"
#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/UIKit/ImageView/ZQImageView.h"
#include "Foundation/UIKit/Label/ZQLabel.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Platform/Dispatch/DispatchQueue.h"

using zq::platform::DispatchQueue;

namespace {

constexpr int kDeviceWidth = 360;
constexpr int kDeviceBottom = 70;
constexpr int kPageTop = 35;
constexpr int kEmptyTextLeft = 80;
constexpr int kEmptyTextRight = 30;

ZQLabel* makeLabel(QWidget* parent, const QString& text, double size, const char* color, bool bold = false) {
  auto* label = new ZQLabel(parent);
  label->setText(text);
  label->setFont(ZQUIKitStyle::systemFont(size, bold));
  label->setTextColor(ZQUIKitStyle::colorFromHex(color));
  label->adjustSize();
  return label;
}

QWidget* filled(QWidget* parent, const char* color) {
  auto* view = new QWidget(parent);
  view->setAutoFillBackground(true);
  QPalette palette = view->palette();
  palette.setColor(QPalette::Window, ZQUIKitStyle::colorFromHex(color));
  view->setPalette(palette);
  return view;
}

}  // namespace

ZQPlayerDMSView::ZQPlayerDMSView(const std::shared_ptr<ZQPlayerBoxManager>& boxManager) : boxManager_(boxManager) {
  setupUI();
}

ZQPlayerDMSView::~ZQPlayerDMSView() = default;

template <class P>
std::vector<std::shared_ptr<P>> ZQPlayerDMSView::windowListeners() const {
  auto manager = boxManager_.lock();
  if (!manager) return {};
  auto found = ZQDelegateManager::delegates<P>(manager->id());
  return found ? *found : std::vector<std::shared_ptr<P>>{};
}

void ZQPlayerDMSView::setupUI() {
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);
  auto* title = makeLabel(this, zqDMSText("boxes.tool.dlna.dms.title"), 14, "#333333");  // "DLNA投屏播放"
  title->setObjectName("title");
  auto* close = new ZQButton(this);
  close->setObjectName("dmsCloseButton");
  // The button shows the image of its own state, which is on: an image only for off left the × invisible.
  close->setImage(zqPlayerImageNamed("player_dlna_close"), ZQButton::kStateOn);
  close->setGeometry(15, 12, 14, 14);
  close->addTarget(this, [this](ZQButton*) { onCloseClick(); });
  createNormalLayout();
  createEmptyLayout();
}

void ZQPlayerDMSView::createNormalLayout() {
  normalLayout_ = new QWidget(this);
  auto* left = new ZQImageView(normalLayout_);
  left->setObjectName("player_dlna_projection_left");
  left->setImage(zqPlayerImageNamed("player_dlna_projection_left"));
  auto* right = new ZQImageView(normalLayout_);
  right->setObjectName("player_dlna_projection_right");
  right->setImage(zqPlayerImageNamed("player_dlna_projection_right"));
  progress_ = new QProgressBar(normalLayout_);
  progress_->setRange(0, kSearchSeconds);
  progress_->setTextVisible(false);
  progress_->setValue(0);
  loadingTips_ = makeLabel(normalLayout_, zqDMSText("boxes.tool.dlna.dms.finding"), 12, "#333333");  // "正在查找设备,请稍等..."
  deviceLayout_ = filled(normalLayout_, "#F7F7F7");
  deviceLayout_->setObjectName("deviceLayout");
  tableHead_ = filled(deviceLayout_, "#4DD8D8D8");
  auto* nameHead = makeLabel(tableHead_, zqDMSText("boxes.tool.dlna.dms.deviceName"), 12, "#666666", true);  // "设备名称"
  nameHead->move(10, (25 - nameHead->height()) / 2);
  auto* statusHead = makeLabel(tableHead_, zqDMSText("boxes.tool.dlna.dms.status"), 12, "#666666", true);  // "状态"
  statusHead->move(214, (25 - statusHead->height()) / 2);
  scrollView_ = new QScrollArea(deviceLayout_);
  scrollView_->setFrameShape(QFrame::NoFrame);
  scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scrollView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scrollView_->setWidgetResizable(true);
  tableView_ = new QWidget;
  auto* rows = new QVBoxLayout(tableView_);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  rows->addStretch();
  scrollView_->setWidget(tableView_);
  connectButtonBorder_ = new ZQButton(normalLayout_);
  connectButtonBorder_->setCellNormalBackgroundColor(ZQUIKitStyle::colorFromHex("#208EFF"));
  connectButtonBorder_->setCellHighlightedBackgroundColor(ZQUIKitStyle::colorFromHex("#208EFF"));
  connectButtonBorder_->setCellCornerRadius(1);
  connectButtonBorder_->setEnabled(false);
  connectButtonBorder_->addTarget(this, [this](ZQButton*) { onConnectClick(); });
  connectText_ = makeLabel(connectButtonBorder_, "", 12, "#FFFFFF");
  connectText_->setAttribute(Qt::WA_TransparentForMouseEvents);
  connectText_->setAlignment(Qt::AlignCenter);
  connectText_->setText(zqDMSText(connectedUUID_.empty() ? "boxes.tool.dlna.dms.connect" : "boxes.tool.dlna.dms.disConnect"));
}

void ZQPlayerDMSView::createEmptyLayout() {
  emptyLayout_ = new QWidget(this);
  emptyLayout_->hide();
  auto* image = new ZQImageView(emptyLayout_);
  image->setObjectName("player_dlna_projection_empty");
  image->setImage(zqPlayerImageNamed("player_dlna_projection_empty"));
  // "抱歉，没找到DLNA设备，请确认："
  auto* text = makeLabel(emptyLayout_, zqDMSText("boxes.tool.dlna.dms.emptyText"), 14, "#333333", true);
  text->setObjectName("emptyText");
  text->setMaximumNumberOfLines(0);
  text->setLineBreakMode(ZQLineBreakMode::WordWrapping);
  // "1.DLNA设备已开启\n\n2.网络链接正常\n\n3.DLNA设备与本机在同一网络下"
  auto* message = makeLabel(emptyLayout_, zqDMSText("boxes.tool.dlna.dms.emptyMessage"), 12, "#818181");
  message->setObjectName("emptyMessage");
  message->setMaximumNumberOfLines(0);
  message->setLineBreakMode(ZQLineBreakMode::WordWrapping);
  // "点击”刷新“按钮，重新查找设备"
  auto* tips = makeLabel(emptyLayout_, zqDMSText("boxes.tool.dlna.dms.emptyTips"), 10, "#818181");
  tips->setObjectName("emptyTips");
  tips->setMaximumNumberOfLines(0);
  tips->setLineBreakMode(ZQLineBreakMode::WordWrapping);
  refreshButton_ = new ZQButton(emptyLayout_);
  refreshButton_->setCellNormalBackgroundColor(Qt::transparent);
  refreshButton_->setCellCornerRadius(1);
  refreshButton_->setStyleSheet("border: 1px solid #208EFF;");
  refreshButton_->addTarget(this, [this](ZQButton*) { onRefreshClick(); });
  auto* caption = makeLabel(refreshButton_, zqDMSText("boxes.tool.dlna.dms.refreshButton"), 12, "#8D93A2");  // "刷新"
  caption->setAttribute(Qt::WA_TransparentForMouseEvents);
  caption->setObjectName("refreshCaption");
  startSearch();
}

void ZQPlayerDMSView::resizeEvent(QResizeEvent*) {
  const int w = width(), h = height();
  if (auto* title = findChild<ZQLabel*>("title")) title->move((w - title->width()) / 2, 8);
  normalLayout_->setGeometry(0, kPageTop, w, std::max(0, h - kPageTop));
  emptyLayout_->setGeometry(0, kPageTop, w, std::max(0, h - kPageTop));
  // The normal page's items are placed against the view itself.
  auto* left = normalLayout_->findChild<ZQImageView*>("player_dlna_projection_left");
  auto* right = normalLayout_->findChild<ZQImageView*>("player_dlna_projection_right");
  left->setGeometry(30, 72 - kPageTop, 30, 30);
  right->setGeometry(w - 30 - 30, 72 - kPageTop, 30, 30);
  progress_->setGeometry((w - 242) / 2, 72 - kPageTop + (30 - 10) / 2, 242, 10);
  loadingTips_->move((w - loadingTips_->width()) / 2, progress_->geometry().bottom() + 1 + 8);
  layoutDevicePanel();
  connectButtonBorder_->setGeometry(w - 16 - 80, normalLayout_->height() - 20 - 30, 80, 30);
  connectText_->setGeometry(0, 0, 80, 30);
  // The empty page.
  auto* image = emptyLayout_->findChild<ZQImageView*>("player_dlna_projection_empty");
  const QSize imageSize = image->sizeHint().isValid() ? image->sizeHint() : QSize(120, 90);
  image->setGeometry((w - imageSize.width()) / 2, 14, imageSize.width(), imageSize.height());
  // The three texts wrap in the room right of their left edge, each as tall as its lines.
  const int textWidth = std::max(1, w - kEmptyTextLeft - kEmptyTextRight);
  int top = image->geometry().bottom() + 1 + 21;
  for (const auto& [name, gap] : {std::pair{"emptyText", 10}, {"emptyMessage", 30}, {"emptyTips", 0}}) {
    auto* label = emptyLayout_->findChild<ZQLabel*>(name);
    label->setGeometry(kEmptyTextLeft, top, textWidth, label->heightForWidth(textWidth));
    top = label->geometry().bottom() + 1 + gap;
  }
  refreshButton_->setGeometry((w - 80) / 2, emptyLayout_->height() - 20 - 30, 80, 30);
  if (auto* caption = refreshButton_->findChild<ZQLabel*>("refreshCaption")) {
    caption->move((80 - caption->width()) / 2, (30 - caption->height()) / 2);
  }
}

void ZQPlayerDMSView::layoutDevicePanel() {
  const int w = width(), h = height();
  const int top = deviceTop_ - kPageTop;
  const int bottom = h - kPageTop - kDeviceBottom;
  deviceLayout_->setGeometry((w - kDeviceWidth) / 2, top, kDeviceWidth, std::max(25, bottom - top));
  tableHead_->setGeometry(0, 0, kDeviceWidth, 25);
  scrollView_->setGeometry(0, 25, kDeviceWidth, std::max(0, deviceLayout_->height() - 25));
}

// --- Rows ---

std::vector<ZQPlayerDLNAProjectionCellView*> ZQPlayerDMSView::rows() const {
  std::vector<ZQPlayerDLNAProjectionCellView*> found;
  auto* layout = static_cast<QVBoxLayout*>(tableView_->layout());
  for (int i = 0; i < layout->count(); ++i) {
    if (auto* row = qobject_cast<ZQPlayerDLNAProjectionCellView*>(layout->itemAt(i)->widget())) found.push_back(row);
  }
  return found;
}

void ZQPlayerDMSView::reloadData() {
  ++reloadCount_;
  auto* layout = static_cast<QVBoxLayout*>(tableView_->layout());
  for (auto* row : rows()) {
    layout->removeWidget(row);
    // A row may be the one whose click asked for this reload.
    row->event = nullptr;
    row->hide();
    row->deleteLater();
  }
  int index = 0;
  for (const auto& info : data_) {
    auto* row = new ZQPlayerDLNAProjectionCellView;
    row->event = this;
    row->uuid = info->dmrUUID;
    const bool selected = info->dmrUUID && *info->dmrUUID == selectedUUID_;
    const bool connected = info->dmrUUID && *info->dmrUUID == connectedUUID_;
    row->update(*info, selected, connected);
    layout->insertWidget(index++, row);
  }
}

void ZQPlayerDMSView::queueReload() {
  QPointer<ZQPlayerDMSView> weak(this);
  DispatchQueue::main()->async([weak] {
    if (weak) weak->reloadData();
  });
}

void ZQPlayerDMSView::addDMR(const std::shared_ptr<Corvex::DMRInfo>& info) {
  for (const auto& entry : data_) {
    if (entry->dmrUUID == info->dmrUUID) return;
  }
  data_.push_back(info);
  // A renderer that answers after the search has ended replaces the empty page.
  if (!searching()) finishSearch();
  queueReload();
}

void ZQPlayerDMSView::removeDMR(const std::shared_ptr<Corvex::DMRInfo>& info) {
  for (auto it = data_.begin(); it != data_.end(); ++it) {
    if ((*it)->dmrUUID != info->dmrUUID) continue;
    if (info->dmrUUID && *info->dmrUUID == connectedUUID_) disconnect();
    // disconnect() changes no rows, so the iterator still holds.
    data_.erase(it);
    break;
  }
  queueReload();
}

// --- Search ---

void ZQPlayerDMSView::startSearch() {
  loadingTips_->show();
  emptyLayout_->hide();
  normalLayout_->show();
  if (timer_) {
    timer_->stop();
    delete timer_.data();
  }
  countdown_ = kSearchSeconds;
  timer_ = new QTimer(this);
  timer_->setInterval(1000);
  QObject::connect(timer_, &QTimer::timeout, this, [this] { searchTick(); });
  timer_->start();
  for (const auto& dms : windowListeners<ZQPlayerDMSInterface>()) dms->loadRenderers(*this);
  reloadData();
}

void ZQPlayerDMSView::searchTick() {
  if (countdown_ <= 0) {
    // Discovery that came up late has not heard every answer yet: the list keeps searching.
    bool firstSearchGoesOn = false;
    for (const auto& dms : windowListeners<ZQPlayerDMSInterface>()) {
      auto player = dms->player();
      if (player && !player->firstSearchEnded()) firstSearchGoesOn = true;
    }
    if (firstSearchGoesOn && countdown_ > kSearchSeconds - kLongestSearchSeconds) {
      --countdown_;
      return;
    }
    if (timer_) timer_->stop();
    finishSearch();
    return;
  }
  --countdown_;
  progress_->setValue(kSearchSeconds - countdown_);
}

bool ZQPlayerDMSView::searching() const { return timer_ && timer_->isActive(); }

void ZQPlayerDMSView::finishSearch() {
  loadingTips_->hide();
  emptyLayout_->setVisible(data_.empty());
  normalLayout_->setVisible(!data_.empty());
}

void ZQPlayerDMSView::refresh() {
  progress_->setValue(0);
  startSearch();
  for (const auto& entry : data_) {
    if (entry->dmrUUID && *entry->dmrUUID == connectedUUID_) return;
  }
  if (!connectedUUID_.empty()) disconnect();
}

// --- Connection ---

void ZQPlayerDMSView::connect() {
  std::string path;
  for (const auto& facade : windowListeners<ZQPlayerControlBoxInterface>()) {
    std::optional<std::string> slot;
    facade->takeCurrentFilePathAndStop(&slot);
    path = slot.value_or("");
  }
  for (const auto& dms : windowListeners<ZQPlayerDMSInterface>()) dms->updateActDMRUUID(selectedUUID_);
  connectedUUID_ = selectedUUID_;
  QPointer<ZQPlayerDMSView> weak(this);
  DispatchQueue::main()->async([weak, path] {
    if (!weak) return;
    weak->connectText_->setText(zqDMSText("boxes.tool.dlna.dms.disConnect"));  // "断开"
    weak->deviceTop_ = kDeviceTopConnected;
    weak->layoutDevicePanel();
    weak->reloadData();
    const auto data = weak->data_;
    for (const auto& entry : data) {
      if (!weak) return;
      if (entry->dmrUUID && *entry->dmrUUID == weak->selectedUUID_) {
        if (auto delegate = weak->deletgate_.lock()) delegate->onConnect(true, entry->dmrName.value_or(""));
      }
    }
    if (!weak || path.empty() || path.find("quorvel_emptyurl") != std::string::npos) return;
    for (const auto& facade : weak->windowListeners<ZQPlayerControlBoxInterface>()) facade->play(path, true);
  });
}

void ZQPlayerDMSView::disconnect() {
  for (const auto& facade : windowListeners<ZQPlayerControlBoxInterface>()) facade->stop(false);
  for (const auto& dms : windowListeners<ZQPlayerDMSInterface>()) dms->updateActDMRUUID("");
  connectedUUID_.clear();
  QPointer<ZQPlayerDMSView> weak(this);
  DispatchQueue::main()->async([weak] {
    if (!weak) return;
    weak->connectText_->setText(zqDMSText("boxes.tool.dlna.dms.connect"));  // "链接"
    weak->deviceTop_ = kDeviceTop;
    weak->layoutDevicePanel();
    weak->reloadData();
  });
}

void ZQPlayerDMSView::onRefreshClick() { refresh(); }

void ZQPlayerDMSView::onConnectClick() {
  if (connectedUUID_ == selectedUUID_) {
    if (auto delegate = deletgate_.lock()) delegate->onConnect(false, "");
    return;
  }
  connect();
}

void ZQPlayerDMSView::onCloseClick() {
  if (QWidget* w = window(); w && w != this) w->close();
}

void ZQPlayerDMSView::onTabRowClick(const std::optional<std::string>& uuid) {
  if (uuid && *uuid == selectedUUID_) return;
  selectedUUID_ = uuid.value_or("");
  connectButtonBorder_->setEnabled(!selectedUUID_.empty());
  connectText_->setText(zqDMSText(connectedUUID_ == selectedUUID_ ? "boxes.tool.dlna.dms.disConnect"
                                                                  : "boxes.tool.dlna.dms.connect"));
  reloadData();
}

void ZQPlayerDMSView::onTabRowDoubleClick(const std::optional<std::string>& uuid) {
  if (uuid && *uuid == connectedUUID_) return;
  connect();
}

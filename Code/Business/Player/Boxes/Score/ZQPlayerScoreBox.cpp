#include "Business/Player/Boxes/Score/ZQPlayerScoreBox.h"

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <mutex>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Protocols/ZQFeedbackInterface.h"
#include "Business/Services/Common/ZQServiceSettings.h"
#include "Business/Services/Common/ZQServiceWindow.h"
#include "Foundation/UIKit/Scene/ZQSceneRegistry.h"
#include "Platform/Dispatch/DispatchQueue.h"

using ZQServiceSettings::text;

std::function<std::int64_t()>& ZQPlayerScoreBox::clock() {
  static std::function<std::int64_t()> now = [] {
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
    return static_cast<std::int64_t>(std::llround(ms));
  };
  return now;
}

std::chrono::milliseconds& ZQPlayerScoreBox::showDelay() {
  static std::chrono::milliseconds delay{3000};
  return delay;
}

void ZQPlayerScoreBox::init(const ZQPlayerBoxParameters& parameters) {
  ZQPlayerBaseBox::init(parameters);
  ZQPlayerScoreWindowController::registerScene();
  auto manager = boxManager();
  if (!manager) return;
  auto self = std::dynamic_pointer_cast<ZQPlayerEngineBoxEvent>(shared_from_this());
  ZQDelegateManager::registerListener<ZQPlayerEngineBoxEvent>(self, manager->id());
}

void ZQPlayerScoreBox::onPlayerPrepared() { startTime = clock()(); }

void ZQPlayerScoreBox::onPlayerDidStopWithFail(bool) {
  if (startTime <= 0) return;
  if (ZQPreference::defaults().boolForKey(key_show_score_guide)) return;
  recordPlay();
}

void ZQPlayerScoreBox::recordPlay() {
  auto& store = ZQPreference::defaults();
  const std::int64_t elapsed = clock()() - startTime;
  const std::int64_t total = store.integerForKey(key_score_play_time_count) + elapsed;
  ZQPreference::setValue(total, key_score_play_time_count);
  const std::int64_t count = store.integerForKey(key_score_play_times) + 1;
  ZQPreference::setValue(count, key_score_play_times);
  if (total >= playTimeCount && count >= playTimes) {
    auto self = std::static_pointer_cast<ZQPlayerScoreBox>(shared_from_this());  // the showing holds the box
    zq::platform::DispatchQueue::main()->asyncAfter(showDelay(), [self] {
      if (self->startTime >= 0) return;  // a new medium became ready meanwhile
      self->showScoreWindow();
      ZQPreference::setValue(true, self->key_show_score_guide);
    });
  }
  startTime = -1;
}

void ZQPlayerScoreBox::showScoreWindow() {
  if (!windowController_) windowController_ = ZQSceneRegistry::instantiate(ZQPlayerScoreWindowController::kSceneIdentifier);
  if (!windowController_) return;
  windowController_->showWindow();
  std::weak_ptr<ZQPlayerBaseBox> weak = weak_from_this();
  windowController_->setWillClose([weak] {
    if (auto self = std::static_pointer_cast<ZQPlayerScoreBox>(weak.lock())) self->windowController_.reset();
  });
  if (auto content = std::dynamic_pointer_cast<ZQPlayerScoreViewController>(windowController_->contentViewController())) {
    content->setupUI();
  }
}

void ZQPlayerScoreWindowController::registerScene() {
  static std::once_flag once;
  std::call_once(once, [] { ZQSceneRegistry::registerScene<ZQPlayerScoreWindowController, ZQPlayerScoreViewController>(kSceneIdentifier); });
}

void ZQPlayerScoreWindowController::windowDidLoad() {
  ZQWindowController::windowDidLoad();
  ZQServiceWindow::setUp(window(), QSize(350, 276), true, false);
}

void ZQPlayerScoreViewController::setupUI() {
  QWidget* root = view();
  if (!root->layout()) {
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  delete scoreView_;
  scoreView_ = new ZQPlayerScoreView;
  root->layout()->addWidget(scoreView_);
}

ZQPlayerScoreView::ZQPlayerScoreView() {
  setObjectName("ZQPlayerScoreView");
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("#ZQPlayerScoreView { background: #333333; border-radius: 5px; }");
  setFixedSize(350, 276);
  const int width = 350;
  auto centred = [&](QLabel* label, int top) {
    label->adjustSize();
    label->move((width - label->width()) / 2, top);
    return label;
  };
  QLabel* title = centred(ZQServiceWindow::makeLabel(this, text("app.name"), "rgba(218,223,240,179)", 10), 8);
  auto* icon = new QLabel(this);
  icon->setScaledContents(true);
  icon->setPixmap(QPixmap::fromImage(zqPlayerImageNamed("score_app_icon")));
  icon->setGeometry(title->x() - 1 - 16, title->geometry().center().y() - 8, 16, 16);
  closeBtn = new QPushButton(this);
  closeBtn->setFlat(true);
  closeBtn->setFocusPolicy(Qt::NoFocus);
  closeBtn->setStyleSheet("QPushButton { border: none; background: transparent; }");
  closeBtn->setIcon(QIcon(QPixmap::fromImage(zqPlayerImageNamed("score_window_close"))));
  closeBtn->setGeometry(15, 12, 12, 12);
  QObject::connect(closeBtn, &QPushButton::clicked, this, [this] { onCloseClick(); });
  centred(ZQServiceWindow::makeLabel(this, text("score.hint1"), "rgba(255,255,255,179)", 18), 74);
  centred(ZQServiceWindow::makeLabel(this, text("score.hint2"), "rgba(255,255,255,179)", 18), 99);

  confirmBtn = ZQServiceWindow::makeButton(this, text("score.confirm"),
                                           "QPushButton { color: #ffffff; background: #2A5FFF; border: none; border-radius: 17px; font-size: 13pt; }");
  confirmBtn->setGeometry((width - 270) / 2, 164, 270, 34);
  const QString outline =
      "QPushButton { color: rgba(255,255,255,128); background: transparent; border: 1px solid rgba(255,255,255,51); "
      "border-radius: 16px; font-size: 12.5pt; }";
  feedbackBtn = ZQServiceWindow::makeButton(this, text("score.feedback"), outline);
  feedbackBtn->setGeometry(confirmBtn->x(), 214, 126, 32);
  cancelBtn = ZQServiceWindow::makeButton(this, text("score.cancel"), outline);
  cancelBtn->setGeometry(confirmBtn->geometry().right() + 1 - 126, 214, 126, 32);
  QObject::connect(confirmBtn, &QPushButton::clicked, this, [this] { onConfirmClick(); });
  QObject::connect(feedbackBtn, &QPushButton::clicked, this, [this] { onFeedbackClick(); });
  QObject::connect(cancelBtn, &QPushButton::clicked, this, [this] { onCloseClick(); });
}

void ZQPlayerScoreView::onConfirmClick() {
  ZQServiceSettings::openWebURL(QString::fromStdString(ZQServiceSettings::value(ZQServiceSettings::kAppStoreUrlKey)));
  onCloseClick();
}

void ZQPlayerScoreView::onFeedbackClick() {
  ZQDelegateManager::notify<ZQFeedbackInterface>([](ZQFeedbackInterface& module) { module.showFeedback(); });
  onCloseClick();
}

void ZQPlayerScoreView::onCloseClick() {
  if (QWidget* w = window(); w && w != this) w->close();
}

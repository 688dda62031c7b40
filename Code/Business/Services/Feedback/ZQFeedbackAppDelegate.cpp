#include "Business/Services/Feedback/ZQFeedbackAppDelegate.h"

#include <QVBoxLayout>
#include <mutex>

#include "Business/Services/Common/ZQServiceWindow.h"
#include "Business/Services/Feedback/ZQFeedbackView.h"
#include "Foundation/UIKit/Scene/ZQSceneRegistry.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"

void ZQFeedbackWindowController::registerScene() {
  static std::once_flag once;
  std::call_once(once, [] { ZQSceneRegistry::registerScene<ZQFeedbackWindowController, ZQFeedbackViewController>(kSceneIdentifier); });
}

void ZQFeedbackWindowController::windowDidLoad() {
  ZQWindowController::windowDidLoad();
  ZQServiceWindow::setUp(window(), QSize(ZQFeedbackView::kWidth, ZQFeedbackView::kHeight), true, true);
}

void ZQFeedbackViewController::showForm() {
  QWidget* root = view();
  if (!root->layout()) {
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  delete feedbackView_;
  feedbackView_ = new ZQFeedbackView;
  root->layout()->addWidget(feedbackView_);
  // A form wider than the least size (long captions in the user's language) gets a window to match.
  if (QWidget* window = root->window(); window && window != root && window->size() != feedbackView_->size())
    ZQWindowController::centreOnMainScreen(window, feedbackView_->size());
}

void ZQFeedbackAppDelegate::init() {
  ZQFeedbackWindowController::registerScene();
  const auto role = std::static_pointer_cast<ZQFeedbackInterface>(shared_from_this());
  const std::string busKey = ZQDelegateManager::key(ZQFeedbackInterface::key);
  ZQDelegateManager::sync([&] { ZQDelegateManager::addListener(std::static_pointer_cast<void>(role), busKey); });
}

void ZQFeedbackAppDelegate::showFeedback() {
  if (!windowController_) windowController_ = ZQSceneRegistry::instantiate(ZQFeedbackWindowController::kSceneIdentifier);
  if (!windowController_) return;
  windowController_->showWindow();
  auto self = shared_from_this();
  windowController_->setWillClose([self] { self->windowWillClose(); });
  if (auto content = std::dynamic_pointer_cast<ZQFeedbackViewController>(windowController_->contentViewController())) {
    content->showForm();
  }
}

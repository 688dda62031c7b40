// The shortcut page: reset, the table and the key-window registration.
#include "Business/Preference/Shortcut/View/ZQPreferenceShortcutView.h"

#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

#include "Business/Preference/Shortcut/View/ZQPreferenceShortcutListView.h"
#include "Business/Preference/Shortcut/ZQPreferenceShortcutManager.h"
#include "Business/Preference/Shortcut/ZQPreferenceShortcutStore.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Preference/View/Support/ZQPreferenceBorderedButton.h"
#include "Business/Preference/View/Support/ZQPreferenceViewSupport.h"
#include "Foundation/UIKit/Alert/ZQAlert.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/UIKit/WindowController/ZQWindowController.h"
#include "Foundation/UIKit/WindowController/ZQWindowControllerEvent.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"

// Hears the window's resign-key moment on the bus for the page.
class ZQPreferenceShortcutView::WindowListener : public ZQWindowControllerEvent {
 public:
  explicit WindowListener(ZQPreferenceShortcutView* page) : page_(page) {}
  void windowDidResignKey(QWidget* window) override {
    if (page_ && page_->window() == window) page_->windowDidResignKey();
  }

 private:
  QPointer<ZQPreferenceShortcutView> page_;
};

ZQPreferenceShortcutView::ZQPreferenceShortcutView(QWidget* parent)
    : QWidget(parent),
      resetButton_(new ZQPreferenceBorderedButton(this)),
      manager_(std::make_shared<ZQPreferenceShortcutManager>()),
      listView_(new ZQPreferenceShortcutListView(manager_, this)),
      windowListener_(std::make_shared<WindowListener>(this)) {
  setup();
}

ZQPreferenceShortcutView::~ZQPreferenceShortcutView() {
  windowListener_.reset();
  if (manager_) {
    manager_->cancelEditing();
    manager_->reloadData = nullptr;
  }
}

void ZQPreferenceShortcutView::setup() {
  resetButton_->setObjectName("shortcutResetButton");
  resetButton_->setTitle(ZQPreferenceViewSupport::localized(std::string("perference.shortcut.reset")));
  resetButton_->setFont(ZQUIKitStyle::systemFont(12));
  resetButton_->setColor(Qt::black, ZQButton::kCellNormalText);
  resetButton_->setColor(Qt::white, ZQButton::kCellHighlightedText);
  resetButton_->setCellNormalBackgroundColor(Qt::white);
  resetButton_->setCellHighlightedBackgroundColor(ZQUIKitStyle::colorFromHex("#ff1c86e6"));
  resetButton_->setCellCornerRadius(3);
  resetButton_->horizontalPadding = 10;
  resetButton_->verticalPadding = 4;
  resetButton_->setBorder(ZQUIKitStyle::colorFromHex("#ffe6e6e6"), 0.5, 3);
  resetButton_->addTarget(this, [this](ZQButton*) { confirmReset(); });

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(resetButton_, 0, Qt::AlignRight | Qt::AlignTop);
  column->addWidget(listView_, 1);

  if (auto list = ZQPreferenceShortcutStore::loadShortcutModel()) manager_->data = list;
  listView_->reloadData();
}

void ZQPreferenceShortcutView::confirmReset() {
  QPointer<ZQPreferenceShortcutView> self(this);
  // The question is the alert's main text; there is no further explanation under it.
  ZQAlert::confirm(ZQPreferenceViewSupport::localized(std::string("perference.shortcut.resetalert")), std::nullopt,
                   [self](bool confirmed) {
                     if (confirmed && self) self->resetShortcuts();
                   });
}

void ZQPreferenceShortcutView::resetShortcuts() {
  ZQPreference::defaults().removeObject(ZQPreferenceShortcutStore::kShortcutListKey);
  ZQPreference::defaults().removeObject(ZQPreferenceShortcutStore::kKeyCodeMapKey);
  if (auto list = ZQPreferenceShortcutStore::loadShortcutModel()) {
    manager_->data = list;
    listView_->reloadData();
  }
}

void ZQPreferenceShortcutView::windowDidResignKey() {
  if (manager_) manager_->cancelEditing();
}

void ZQPreferenceShortcutView::registerForWindow() {
  QWidget* top = window();
  if (!top || top == this) return;
  // The bus keeps listeners weakly and once per key, so repeating this is harmless.
  const std::string busKey = ZQDelegateManager::key(ZQWindowControllerEvent::key, ZQWindowController::windowHash(top));
  ZQDelegateManager::sync([&] { ZQDelegateManager::addListener(std::static_pointer_cast<void>(windowListener_), busKey); });
}

bool ZQPreferenceShortcutView::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show || event->type() == QEvent::Resize) {
    registerForWindow();
  }
  return handled;
}

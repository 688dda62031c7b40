#include "Business/Player/Boxes/DLNA/View/ZQPlayerDMSViewController.h"

#include <QVBoxLayout>

#include "Foundation/Util/Notification/ZQNotificationCenter.h"

namespace {
int& count() {
  static int value = 0;
  return value;
}
}  // namespace

int ZQPlayerDMSViewController::appearCount() { return count(); }

ZQPlayerDMSViewController::~ZQPlayerDMSViewController() {
  // A list that goes away on screen leaves the count as a hidden one does.
  if (onScreen_) viewDidDisappear();
}

void ZQPlayerDMSViewController::setupDLNAView(const std::shared_ptr<ZQPlayerBoxManager>& boxManager) {
  auto* host = view();
  dlnaView = new ZQPlayerDMSView(boxManager);
  auto* layout = host->layout() ? host->layout() : new QVBoxLayout(host);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(dlnaView);
}

void ZQPlayerDMSViewController::viewWillAppear() {
  ZQViewController::viewWillAppear();
  // A window shown again while on screen neither counts twice nor refreshes twice.
  if (onScreen_) return;
  onScreen_ = true;
  if (count() == 0) ZQNotificationCenter::post(kZQPlayerViewControllerAppear);
  ++count();
  if (dlnaView) dlnaView->refresh();
}

void ZQPlayerDMSViewController::viewDidDisappear() {
  ZQViewController::viewDidDisappear();
  if (!onScreen_) return;
  onScreen_ = false;
  const int before = count()--;
  if (before == 1) ZQNotificationCenter::post(kZQPlayerViewControllerDisappear);
}

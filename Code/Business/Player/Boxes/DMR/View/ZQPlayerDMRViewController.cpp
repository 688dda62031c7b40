#include "Business/Player/Boxes/DMR/View/ZQPlayerDMRViewController.h"

#include <QVBoxLayout>

void ZQPlayerDMRViewController::setupPreferenceView(const std::shared_ptr<ZQPlayerBoxManager>& boxManager) {
  auto* host = view();
  auto* layout = host->layout() ? host->layout() : new QVBoxLayout(host);
  layout->setContentsMargins(0, 0, 0, 0);
  // The panel of an earlier opening goes: the new one shows the stored values.
  if (preferenceView) delete preferenceView.data();
  preferenceView = new ZQPlayerDMRView(boxManager);
  layout->addWidget(preferenceView);
}

void ZQPlayerDMRViewController::updateCheckState(bool on) {
  if (preferenceView && preferenceView->checkButton && preferenceView->checkButton->isChecked() != on) {
    preferenceView->checkButton->setChecked(on);
  }
}

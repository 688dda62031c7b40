#include "Business/Player/Boxes/DMR/View/ZQPlayerDMRToolView.h"

#include "Business/Preference/Store/ZQPreference.h"
#include "Foundation/UIKit/Label/ZQLabel.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"

ZQPlayerDMRToolView::ZQPlayerDMRToolView(QWidget* parent) : QWidget(parent) {
  // "播放其他设备投送的媒体": play what other devices cast.
  setToolTip(ZQUIKitStyle::localized("boxes.tool.dlna.toolTip", ""));
  check = new QCheckBox(this);
  check->setObjectName("dmrSwitch");
  check->resize(16, 16);
  QObject::connect(check, &QCheckBox::clicked, this, [this] { chekcAction(); });
  text = new ZQLabel(this);
  text->setFont(ZQUIKitStyle::systemFont(12, false));
  QColor color(Qt::white);
  color.setAlphaF(0.9);
  text->setTextColor(color);
}

void ZQPlayerDMRToolView::chekcAction() {
  ZQPreference::setValue(zq::platform::DefaultsValue(check && check->isChecked()), "dmrKey");
}

void ZQPlayerDMRToolView::resizeEvent(QResizeEvent*) {
  if (check) check->move(width() - 10 - check->width(), (height() - check->height()) / 2);
  if (text) {
    text->adjustSize();
    text->move(10, (height() - text->height()) / 2);
  }
}

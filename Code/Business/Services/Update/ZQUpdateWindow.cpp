#include "Business/Services/Update/ZQUpdateWindow.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <mutex>

#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Business/Services/Common/ZQServiceSettings.h"
#include "Business/Services/Common/ZQServiceWindow.h"
#include "Foundation/UIKit/Scene/ZQSceneRegistry.h"
#include "Foundation/Util/Extensions/NSWindowUtil.h"

QString zqWhatsNewText() {
  // 支持磁力链接和种子文件，限时免费体验下载加速网络，快来试试边下边播吧
  static const QString text = ZQServiceSettings::text("update.window.text");
  return text;
}

namespace {
QFont systemFont(double size) {
  QFont font;
  font.setPointSizeF(size);
  return font;
}
}  // namespace

int ZQUpdateView::textHeight() {
  return static_cast<int>(NSWindowUtil::textHeight(zqWhatsNewText().toStdString(), systemFont(14), kTextWidth));
}

ZQUpdateView::ZQUpdateView() {
  setAutoFillBackground(true);
  setStyleSheet("ZQUpdateView { background: #3C3C3C; }");
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor("#3C3C3C"));
  setPalette(p);
  image_ = new QLabel(this);
  image_->setScaledContents(true);
  image_->setPixmap(QPixmap::fromImage(zqPlayerImageNamed("update_image")));
  content_ = ZQServiceWindow::makeLabel(this, zqWhatsNewText(), "rgba(255,255,255,179)", 14);
  content_->setWordWrap(true);
  content_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  button_ = ZQServiceWindow::makeButton(this, ZQServiceSettings::text("foundation.alert.confirm"),
                                        "QPushButton { color: white; background: #2E6DFF; border: none; border-radius: 21px; font-size: 16pt; }");
  QObject::connect(button_, &QPushButton::clicked, this, [this] { onClick(); });
}

void ZQUpdateView::resizeEvent(QResizeEvent*) {
  image_->setGeometry(0, 0, width(), kImageHeight);
  content_->setGeometry(34, kImageHeight + 32, 232, std::min(textHeight(), kMaxTextHeight));
  button_->setGeometry((width() - 180) / 2, height() - 24 - 42, 180, 42);
}

void ZQUpdateView::onClick() {
  if (QWidget* w = window()) w->close();
}

void ZQUpdateWindowController::registerScene() {
  static std::once_flag once;
  std::call_once(once, [] { ZQSceneRegistry::registerScene<ZQUpdateWindowController, ZQUpdateViewController>(kSceneIdentifier); });
}

void ZQUpdateWindowController::windowDidLoad() {
  ZQWindowController::windowDidLoad();
  ZQServiceWindow::setUp(window(), QSize(ZQUpdateView::kWidth, ZQUpdateView::textHeight() + 280), false, false);
}

void ZQUpdateViewController::viewDidLoad() {
  updateView_ = new ZQUpdateView;
  auto* layout = new QVBoxLayout(view());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(updateView_);
}

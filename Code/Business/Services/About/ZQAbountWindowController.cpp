#include "Business/Services/About/ZQAbountWindowController.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QSvgRenderer>
#include <QPainter>
#include <QVBoxLayout>

#include "Business/Services/Common/ZQServiceSettings.h"
#include "Platform/Resources/ResourceLookup.h"

namespace {

QPixmap applicationIcon(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  if (auto path = zq::platform::resourcePath("org.quorvel.QuorvelPlayerForMac", "svg")) {
    QSvgRenderer renderer(QString::fromStdString(*path));
    QPainter painter(&pixmap);
    renderer.render(&painter);
  }
  return pixmap;
}

}  // namespace

QWidget* ZQAboutViewController::view() {
  if (view_) return view_;
  view_ = new QWidget;
  auto* layout = new QVBoxLayout(view_);
  layout->setContentsMargins(20, 24, 20, 24);
  layout->setSpacing(10);
  auto* icon = new QLabel(view_);
  icon->setPixmap(applicationIcon(72));
  icon->setAlignment(Qt::AlignCenter);
  auto* name = new QLabel(ZQServiceSettings::text("app.name"), view_);
  QFont bold = name->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.3);
  name->setFont(bold);
  name->setAlignment(Qt::AlignCenter);
  auto* version = new QLabel(ZQServiceSettings::text("about.version").arg(QCoreApplication::applicationVersion()), view_);
  version->setObjectName("ZQAboutVersion");
  version->setAlignment(Qt::AlignCenter);
  layout->addWidget(icon);
  layout->addWidget(name);
  layout->addWidget(version);
  layout->addStretch(1);
  return view_;
}

ZQAbountWindowController::ZQAbountWindowController() {
  window_ = new QWidget(nullptr, Qt::Window);
  window_->setObjectName("ZQAbountWindow");
  window_->setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(window_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content_.view());
  windowDidLoad();
}

ZQAbountWindowController::~ZQAbountWindowController() {
  if (window_) window_->deleteLater();
}

void ZQAbountWindowController::windowDidLoad() {
  if (!window_) return;
  // Titled and closable only: no minimise or zoom button, not resizable.
  window_->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  window_->setFixedSize(kWidth, kHeight);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    window_->move(screen->availableGeometry().center() - QPoint(kWidth / 2, kHeight / 2));
  }
  window_->setWindowTitle(QString());
}

void ZQAbountWindowController::showWindow() {
  if (!window_) return;
  window_->show();
  window_->raise();
  window_->activateWindow();
}

ZQAbountWindowController& ZQAbountWindowController::shared() {
  static std::unique_ptr<ZQAbountWindowController> controller;
  if (!controller || !controller->window()) controller = std::make_unique<ZQAbountWindowController>();
  return *controller;
}

// The preference window's controller, its content controller and its scene.
#include "Business/Preference/View/Window/ZQPreferenceWindowController.h"

#include <mutex>

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QVBoxLayout>

#include "Business/Preference/Model/ZQPreferenceParser.h"
#include "Business/Preference/View/Window/ZQPreferenceView.h"
#include "Foundation/UIKit/Scene/ZQSceneRegistry.h"
#include "Platform/Resources/LocalizedStrings.h"

void ZQPreferenceWindowController::registerScene() {
  static std::once_flag once;
  std::call_once(once, [] {
    ZQSceneRegistry::registerScene<ZQPreferenceWindowController, ZQPreferenceViewController>(kSceneIdentifier);
  });
}

void ZQPreferenceWindowController::windowDidLoad() {
  ZQWindowController::windowDidLoad();
  QWidget* w = window();
  if (!w) return;
  // Light, titled, closable and minimisable, not resizable, above ordinary windows.
  w->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                    Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  w->setAttribute(Qt::WA_TranslucentBackground, false);
  w->setProperty("zqMovableByWindowBackground", false);
  w->setPalette(QGuiApplication::palette());
  w->setWindowTitle(QString::fromStdString(zq::platform::localizedString("perference.window.title", "Preferences")));
  const QSize size(ZQPreferenceView::kWidth, ZQPreferenceView::kHeight);
  QRect frame;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    frame = QRect(QPoint(0, 0), size);
    frame.moveCenter(screen->availableGeometry().center());
  }
  w->setGeometry(frame);
  w->setFixedSize(size);
}

void ZQPreferenceViewController::loadView() {
  auto* root = new QWidget;
  root->setAutoFillBackground(true);
  QPalette palette = root->palette();
  palette.setColor(QPalette::Window, Qt::white);
  root->setPalette(palette);
  preferenceView_ = new ZQPreferenceView(root);
  auto* layout = new QVBoxLayout(root);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(preferenceView_);
  setView(root);
  // Each window reads the description afresh; it is kept nowhere else.
  preferenceView_->reload(ZQPreferenceParser::parse());
}

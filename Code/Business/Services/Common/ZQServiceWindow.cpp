#include "Business/Services/Common/ZQServiceWindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "Foundation/UIKit/WindowController/ZQWindowController.h"

namespace ZQServiceWindow {

void setUp(QWidget* window, QSize size, bool floating, bool light) {
  if (!window) return;
  window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  // Floating means above the player window it came from; staying on top would also cover other programs.
  if (floating) ZQWindowController::keepAboveOpener(window);
  window->setAttribute(Qt::WA_TranslucentBackground, false);
  if (light) window->setPalette(QGuiApplication::palette());
  ZQWindowController::centreOnMainScreen(window, size);
}

QPushButton* makeButton(QWidget* parent, const QString& title, const QString& style) {
  auto* button = new QPushButton(title, parent);
  button->setStyleSheet(style);
  button->setCursor(Qt::PointingHandCursor);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

QLabel* makeLabel(QWidget* parent, const QString& text, const QString& color, double pointSize, bool bold) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPointSizeF(pointSize);
  font.setBold(bold);
  label->setFont(font);
  label->setStyleSheet(QString("color: %1; background: transparent;").arg(color));
  return label;
}

}  // namespace ZQServiceWindow

#pragma once
// One QApplication for all kit tests, made on first use.
#include <QApplication>
#include <QImage>
#include <QWidget>

QApplication& uikitTestApp();
// The widget rendered into an image, for checking what it shows.
QImage renderOf(QWidget& w);

// A mouse event sent through the application (event filters see it), for drags.
void sendMouse(QWidget* w, QEvent::Type type, const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons held);

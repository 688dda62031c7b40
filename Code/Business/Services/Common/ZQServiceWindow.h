#pragma once
// The set-up the service windows share: the size, centred on the main screen's visible frame,
// optionally kept above the window it was opened from, and the light or dark look.
#include <QSize>
#include <QString>

class QWidget;
class QPushButton;
class QLabel;

namespace ZQServiceWindow {

// Applies the frame and level to a window; a floating window stays above the window it came from.
void setUp(QWidget* window, QSize size, bool floating, bool light);
// Buttons and labels as the service windows draw them.
QPushButton* makeButton(QWidget* parent, const QString& title, const QString& style);
QLabel* makeLabel(QWidget* parent, const QString& text, const QString& color, double pointSize, bool bold = false);

}  // namespace ZQServiceWindow

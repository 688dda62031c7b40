#pragma once
// The dialog's measures: the heights of its three texts and of the whole dialog, and the
// frames of its parts in a view of a size. Pure functions of the texts and the fonts.
#include <QFont>
#include <QRectF>
#include <QString>

namespace ZQDialogSizing {

constexpr double kWidth = 300;
constexpr double kInitialHeight = 220;
// Three gaps of 10, 30 between texts and buttons, the 40 of the buttons and the 20 below.
constexpr double kChrome = 120;

QFont titleFont();    // bold 16
QFont messageFont();  // 14
QFont detailFont();   // 12

int titleHeight(const QString& title);
int messageHeight(const QString& message);  // at most two lines
int detailHeight(const QString& detail);    // at most three lines
int height(const QString& title, const QString& message, const QString& detail);

struct Frames {
  QRectF title, message, detail, leftButton, rightButton;
};
Frames frames(const QSizeF& view, int titleH, int messageH, int detailH);

}  // namespace ZQDialogSizing

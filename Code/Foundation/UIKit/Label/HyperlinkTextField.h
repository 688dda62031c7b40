#pragma once
// A label that shows a hand cursor and opens its link in the default browser when clicked.
// Only http and https addresses are opened, through the desktop services, never a shell.
#include <QUrl>
#include <functional>
#include <optional>

#include "Foundation/UIKit/Label/ZQLabel.h"

class HyperlinkTextField : public ZQLabel {
  Q_OBJECT
 public:
  using Opener = std::function<bool(const QUrl&)>;

  explicit HyperlinkTextField(QWidget* parent = nullptr);

  QString href;

  // The address a link text stands for, when it is a web address that may be opened.
  static std::optional<QUrl> openableUrl(const QString& href);
  // Replaces how addresses are opened (tests); an empty opener restores the desktop services.
  static void setOpener(Opener opener);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

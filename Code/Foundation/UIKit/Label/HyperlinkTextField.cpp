// Link validation and opening.
#include "Foundation/UIKit/Label/HyperlinkTextField.h"

#include <QDesktopServices>
#include <QMouseEvent>

namespace {
HyperlinkTextField::Opener& opener() {
  static HyperlinkTextField::Opener o;
  return o;
}
}  // namespace

HyperlinkTextField::HyperlinkTextField(QWidget* parent) : ZQLabel(parent) {
  setUserInteractionEnabled(true);
  setCursor(Qt::PointingHandCursor);
}

std::optional<QUrl> HyperlinkTextField::openableUrl(const QString& href) {
  const QUrl url(href.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return std::nullopt;
  return url;
}

void HyperlinkTextField::setOpener(Opener o) { opener() = std::move(o); }

void HyperlinkTextField::mousePressEvent(QMouseEvent* event) {
  // The click never starts editing or selecting.
  event->accept();
  const auto url = openableUrl(href);
  if (!url) return;
  if (opener()) opener()(*url);
  else QDesktopServices::openUrl(*url);
}

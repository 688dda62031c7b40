// Texts, labels, colours, images and key listeners of the preference views.
#include "Business/Preference/View/Support/ZQPreferenceViewSupport.h"

#include <QImageReader>

#include "Business/Preference/Store/ZQPreference.h"
#include "Foundation/UIKit/Label/ZQLabel.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/Util/Extensions/ColorExtension.h"
#include "Platform/Resources/LocalizedStrings.h"
#include "Platform/Resources/ResourceLookup.h"

namespace ZQPreferenceViewSupport {

QString localized(const std::optional<std::string>& key) {
  if (!key || key->empty()) return QString();
  return QString::fromStdString(zq::platform::localizedString(*key, *key));
}

ZQLabel* makeLabel(double fontSize) {
  auto* label = new ZQLabel;
  label->setFont(ZQUIKitStyle::systemFont(fontSize));
  label->setTextColor(Qt::black);
  return label;
}

std::optional<QColor> color(const std::optional<std::string>& hex) {
  if (!hex) return std::nullopt;
  return ColorExtension::color(*hex);
}

QImage image(const std::string& name, const QSize& size) {
  if (name.empty()) return {};
  if (auto svg = zq::platform::resourcePath("Images/" + name, "svg")) {
    QImageReader reader(QString::fromStdString(*svg));
    reader.setScaledSize(size);
    QImage drawn = reader.read();
    if (!drawn.isNull()) return drawn;
  }
  if (auto png = zq::platform::resourcePath("Images/" + name, "png")) return QImage(QString::fromStdString(*png));
  return {};
}

}  // namespace ZQPreferenceViewSupport

std::shared_ptr<ZQPreferenceKeyListener> ZQPreferenceKeyListener::observe(const std::string& key, Block block) {
  auto listener = std::make_shared<ZQPreferenceKeyListener>(std::move(block));
  ZQPreference::addObserver(listener, key);
  return listener;
}

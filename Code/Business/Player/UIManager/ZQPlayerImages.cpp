// Named image lookup in the resource folder.
#include "Business/Player/UIManager/ZQPlayerImages.h"

#include <QString>

#include "Platform/Resources/ResourceLookup.h"

QImage zqPlayerImageNamed(const char* name) {
  auto path = zq::platform::resourcePath(std::string("Images/") + name, "png");
  if (!path) return {};
  return QImage(QString::fromStdString(*path));
}

// Named image lookup in the resource folder.
#include "Business/Player/UIManager/ZQPlayerImages.h"

#include <QGuiApplication>
#include <QMutex>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>
#include <cmath>

#include "Foundation/Util/Log/ZQLog.h"
#include "Platform/Resources/ResourceLookup.h"

namespace {

QMutex& missingLock() {
  static QMutex lock;
  return lock;
}

std::set<std::string>& missing() {
  static std::set<std::string> names;
  return names;
}

QImage renderDrawing(const std::string& path, qreal ratio) {
  QSvgRenderer renderer(QString::fromStdString(path));
  if (!renderer.isValid()) return {};
  const QSize points = renderer.defaultSize();
  if (points.isEmpty()) return {};
  const QSize pixels(static_cast<int>(std::ceil(points.width() * ratio)),
                     static_cast<int>(std::ceil(points.height() * ratio)));
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
  }
  image.setDevicePixelRatio(ratio);
  return image;
}

}  // namespace

QImage zqPlayerImageNamed(const char* name) {
  const qreal ratio = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                          ? qGuiApp->devicePixelRatio()
                          : 1.0;
  return zqPlayerImageNamed(name, ratio);
}

QImage zqPlayerImageNamed(const char* name, qreal devicePixelRatio) {
  const std::string base = std::string("Images/") + (name ? name : "");
  QImage image;
  if (auto drawing = zq::platform::resourcePath(base, "svg")) {
    image = renderDrawing(*drawing, devicePixelRatio > 0 ? devicePixelRatio : 1.0);
  } else if (auto bitmap = zq::platform::resourcePath(base, "png")) {
    image = QImage(QString::fromStdString(*bitmap));
  }
  if (image.isNull()) {
    bool first = false;
    {
      QMutexLocker locker(&missingLock());
      first = missing().insert(name ? name : "").second;
    }
    if (first) ZQLog::log(3, "ZQPlayerImages", std::string("image missing: ") + (name ? name : ""));
  }
  return image;
}

std::set<std::string> zqPlayerMissingImageNames() {
  QMutexLocker locker(&missingLock());
  return missing();
}

// desktop-files: the files a Linux desktop needs to list and start the player.
//   desktop-files TEMPLATE.desktop ICON.svg OUTPUT_DIR
// Writes OUTPUT_DIR/applications/<entry> (the template with its MimeType list made from the
// player's file-type tables: media and torrents) and OUTPUT_DIR/icons/hicolor/<size>/apps/ with
// the drawing itself and PNG renderings of it.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QBuffer>
#include <QImage>
#include <QMimeDatabase>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <set>
#include <vector>

#include "Foundation/Util/FileTypes/ZQSupportFileUtil.h"

namespace {

constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

bool write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(bytes);
  return file.commit();
}

// The types the desktop knows for the tables' extensions, in table order, each once.
QStringList mimeTypes() {
  std::vector<std::string> extensions = ZQSupportFileUtil::mediaExtensions();
  for (const auto& ext : ZQSupportFileUtil::torrentExtensions()) extensions.push_back(ext);
  QMimeDatabase database;
  QStringList types;
  std::set<QString> seen;
  for (const auto& ext : extensions) {
    for (const QMimeType& type : database.mimeTypesForFileName("file." + QString::fromStdString(ext))) {
      const QString name = type.name();
      // Containers that also hold other things (text, disc images) are not the player's to claim.
      if (!name.startsWith("video/") && !name.startsWith("audio/") && name != "application/x-bittorrent" &&
          !name.startsWith("application/vnd.rn-realmedia") && name != "application/vnd.ms-asf" &&
          name != "application/x-matroska" && name != "application/ogg") {
        continue;
      }
      if (seen.insert(name).second) types << name;
    }
  }
  return types;
}

QByteArray entryWithTypes(const QByteArray& entry, const QStringList& types) {
  QList<QByteArray> lines = entry.split('\n');
  bool replaced = false;
  for (QByteArray& line : lines) {
    if (line.startsWith("MimeType=")) {
      line = "MimeType=" + types.join(';').toUtf8() + ";";
      replaced = true;
    }
  }
  if (!replaced) {
    while (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
    lines << "MimeType=" + types.join(';').toUtf8() + ";" << QByteArray();
  }
  return lines.join('\n');
}

QByteArray png(QSvgRenderer& renderer, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size, size));
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // A build has no runtime folder: Qt would make "runtime-<user>" in the temp folder and leave it there.
  std::unique_ptr<QTemporaryDir> runtime;
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    runtime = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/desktop-files-XXXXXX");
    if (runtime->isValid()) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
  }
  QGuiApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: desktop-files TEMPLATE.desktop ICON.svg OUTPUT_DIR\n");
    return 2;
  }
  const QString templatePath = QString::fromLocal8Bit(argv[1]);
  const QString iconPath = QString::fromLocal8Bit(argv[2]);
  const QDir out(QString::fromLocal8Bit(argv[3]));

  QFile entry(templatePath);
  if (!entry.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "desktop-files: cannot read %s\n", argv[1]);
    return 1;
  }
  const QStringList types = mimeTypes();
  if (!write(out.filePath("applications/" + QFileInfo(templatePath).fileName()), entryWithTypes(entry.readAll(), types))) {
    return 1;
  }

  QSvgRenderer renderer(iconPath);
  if (!renderer.isValid()) {
    std::fprintf(stderr, "desktop-files: cannot draw %s\n", argv[2]);
    return 1;
  }
  const QString name = QFileInfo(iconPath).completeBaseName();
  QFile drawing(iconPath);
  if (!drawing.open(QIODevice::ReadOnly) ||
      !write(out.filePath("icons/hicolor/scalable/apps/" + name + ".svg"), drawing.readAll())) {
    return 1;
  }
  for (int size : kIconSizes) {
    const QString dir = QString("icons/hicolor/%1x%1/apps/").arg(size);
    if (!write(out.filePath(dir + name + ".png"), png(renderer, size))) return 1;
  }
  return 0;
}

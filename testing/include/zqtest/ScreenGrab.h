#pragma once
// Shots of the whole X screen as images, for program tests that look at what the player drew.
// Header-only: only tests that link Qt include it.
#include <filesystem>
#include <string>

#include <QImage>
#include <QString>

#include "zqtest/PlayerProcess.h"

namespace zqtest {

// The screen now, saved as the file and read back; a null image when it could not be taken.
inline QImage screenImage(const std::filesystem::path& file) {
  if (!saveScreen(file.string())) return {};
  return QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
}

class ScreenGrab {
 public:
  explicit ScreenGrab(const PlayerSandbox& box) : box_(box) {}
  // The screen now, or a null image when it could not be taken; each shot is a file in the sandbox.
  QImage grab() { return screenImage(box_.root() / ("shot" + std::to_string(count_++) + ".png")); }

 private:
  const PlayerSandbox& box_;
  int count_ = 0;
};

}  // namespace zqtest

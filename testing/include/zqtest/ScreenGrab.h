#pragma once
// Shots of the whole X screen as images, for program tests that look at what the player drew.
// Header-only: only tests that link Qt include it.
#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include <QColor>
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

// Looks at the screen until the condition holds, for up to a minute by the clock: each look takes a shot,
// which is slow on a loaded machine.
inline bool watchScreen(const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// Strongly coloured pixels in the middle third of a window, sampled every other pixel: a test pattern's bars.
inline int colouredPixels(const QImage& screen, const WindowRect& w) {
  int n = 0;
  for (int y = w.y + w.height / 3; y < w.y + 2 * w.height / 3; y += 2)
    for (int x = w.x + w.width / 3; x < w.x + 2 * w.width / 3; x += 2) {
      if (!screen.rect().contains(x, y)) continue;
      const QColor c = screen.pixelColor(x, y);
      const int high = std::max({c.red(), c.green(), c.blue()}), low = std::min({c.red(), c.green(), c.blue()});
      if (high - low > 120) ++n;
    }
  return n;
}

// The bounds of a subtitle's red text pixels within an area of the screen; empty when there are none.
struct RedText {
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  bool any() const { return right >= left; }
  int width() const { return right - left + 1; }
  std::string text() const {
    if (!any()) return "none";
    std::ostringstream s;
    s << "x " << left << ".." << right << ", y " << top << ".." << bottom;
    return s.str();
  }
};

inline RedText redTextIn(const QImage& screen, int x0, int y0, int x1, int y1) {
  RedText r;
  for (int y = std::max(0, y0); y < std::min(screen.height(), y1); ++y)
    for (int x = std::max(0, x0); x < std::min(screen.width(), x1); ++x) {
      const QRgb p = screen.pixel(x, y);
      if (qRed(p) > 150 && qGreen(p) < 90 && qBlue(p) < 90) {
        r.left = std::min(r.left, x);
        r.right = std::max(r.right, x);
        r.top = std::min(r.top, y);
        r.bottom = std::max(r.bottom, y);
      }
    }
  return r;
}

}  // namespace zqtest

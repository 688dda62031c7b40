// The shared test application.
#include "UIKitTestApp.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "Platform/Resources/LocalizedStrings.h"
#include "Platform/Resources/ResourceLookup.h"

QApplication& uikitTestApp() {
  static int argc = 1;
  static char name[] = "ZQUIKitTests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    // The kit's own built-in texts are what these tests read: no string table is found.
    static std::string noTables = (std::filesystem::temp_directory_path() / "zq-uikit-no-tables-XXXXXX").string();
    if (::mkdtemp(noTables.data())) {
      zq::platform::setResourceDirectory(noTables);
      std::atexit([] { ::rmdir(noTables.c_str()); });
    }
    zq::platform::setPreferredLanguages({});
    return new QApplication(argc, argv);
  }();
  return *app;
}

QImage renderOf(QWidget& w) {
  QImage img(w.size(), QImage::Format_ARGB32);
  img.fill(Qt::black);
  w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
  return img;
}

#include <QMouseEvent>

void sendMouse(QWidget* w, QEvent::Type type, const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent e(type, pos, w->mapToGlobal(pos), button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

#include <gtest/gtest.h>

namespace {
// Fixtures hold widgets as members, so the application exists before any test is made.
class AppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { uikitTestApp(); }
};
const auto* const kAppEnvironment = ::testing::AddGlobalTestEnvironment(new AppEnvironment);
}  // namespace

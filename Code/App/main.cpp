// Program entry: the application object, the delegate (kept for the process's life), the loop.
#include <malloc.h>

#include <memory>

#include <QCoreApplication>

#include "App/AppDelegate.h"
#include "App/ZQClassList.h"
#include "Business/Player/ViewController/ZQPlayerEngineServices.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Corvex/AppleCorvex.h"
#include "Corvex/AppleLogger.h"
#include "Corvex/CXDLNARenderer.h"
#include "Foundation/Util/Log/ZQLog.h"
#include "Foundation/Util/Log/ZQLogQueue.h"
#include "Platform/Application/Application.h"

namespace {
constexpr const char* kPrivateModeKey = "enableInPrivateKey";
}  // namespace

int main(int argc, char** argv) {
  // Buffers of a megabyte and more (pictures, textures, packets of a keyframe) are mapped and unmapped on
  // their own: under glibc's sliding threshold they moved into the heaps once freed and stayed resident there.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  setenv("QT_XCB_GL_INTEGRATION", "xcb_egl", 0);  // the render system borrows the canvas's EGL context
  auto& app = zq::platform::Application::create(argc, argv);
  QCoreApplication::setApplicationVersion(QStringLiteral(ZQ_APP_VERSION));
  ZQRegisterApplicationClasses();
  // Private mode holds from the first line on: no media path or address is logged while it is on.
  auto& preferences = ZQPreference::defaults();
  ZQLog::setPrivateMode(preferences.boolForKey(kPrivateModeKey));
  ZQLog::setEngineLogFolder(Corvex::AppleLogger::defaultFolder());
  // The engine's modules load while the window is made, not after the first file is chosen. Posted to the
  // first loop turn, which only the running instance reaches: a launch that hands its files over never loads them.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [] { Corvex::AppleCorvex::preloadModules(); }, Qt::QueuedConnection);
  preferences.addObserver(kPrivateModeKey, [](const std::string&) {
    ZQLog::setPrivateMode(ZQPreference::defaults().boolForKey(kPrivateModeKey));
    zqUpdatePlayerEngineLog();
  });
  // The engines announce a real media renderer when a window starts the renderer role.
  Corvex::installDLNARenderer();
  ZQLog::log(2, "AppDelegate", "application version " + QCoreApplication::applicationVersion().toStdString());
  static std::shared_ptr<AppDelegate> delegate = std::make_shared<AppDelegate>();
  delegate->init();
  app.setDelegate(delegate.get());
  const int status = app.run();
  // The terminate path's own lines must reach the day's file before the process ends.
  ZQLog::operationQueue().waitUntilAllOperationsAreFinished();
  // Non-zero only when a running instance took the files but never confirmed it.
  return status;
}

// Program entry: the application object, the delegate (kept for the process's life), the loop.
#include <memory>

#include <QCoreApplication>

#include "App/AppDelegate.h"
#include "App/ZQClassList.h"
#include "Corvex/CXDLNARenderer.h"
#include "Foundation/Util/Log/ZQLog.h"
#include "Foundation/Util/Log/ZQLogQueue.h"
#include "Platform/Application/Application.h"

int main(int argc, char** argv) {
  setenv("QT_XCB_GL_INTEGRATION", "xcb_egl", 0);  // the render system borrows the canvas's EGL context
  auto& app = zq::platform::Application::create(argc, argv);
  QCoreApplication::setApplicationVersion(QStringLiteral(ZQ_APP_VERSION));
  ZQRegisterApplicationClasses();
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

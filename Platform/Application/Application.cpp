// The application adapter: the Qt application object, launch order, single instance, one
// terminate path for Quit, session end and signals, and active-state callbacks.
#include "Platform/Application/Application.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <QSessionManager>
#include <QWindow>

#include "Platform/Application/FileNames.h"
#include "Platform/Application/SingleInstance.h"
#include "Platform/Application/SignalWatch.h"
#include "Platform/Application/WidgetReport.h"
#include "Platform/Resources/LocalizedStrings.h"

namespace zq::platform {

namespace {

Application* gInstance = nullptr;

// Command-line arguments that name files (Qt has already taken its own options out).
// Relative paths become absolute; URLs stay as they are. The arguments keep their bytes.
QStringList commandLineFiles(const QStringList& arguments) {
  QStringList files;
  bool optionsEnded = false;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (argument.isEmpty() || (!optionsEnded && argument.startsWith('-'))) continue;
    const bool address = argument.contains("://") || argument.startsWith("magnet:", Qt::CaseInsensitive);
    if (address || argument.startsWith('/')) {
      files << (address ? argument : QDir::cleanPath(argument));
      continue;
    }
    char* folder = ::getcwd(nullptr, 0);
    files << QDir::cleanPath((folder ? fileNameFromBytes(QByteArray(folder)) : QDir::currentPath()) + "/" + argument);
    std::free(folder);
  }
  return files;
}

// The platform Qt will start on: "-platform NAME" among the arguments, else QT_QPA_PLATFORM.
QByteArray requestedPlatform(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) return argv[i + 1];
  }
  return qgetenv("QT_QPA_PLATFORM");
}

// Qt aborts (status 134, "Reinstalling the application may fix this problem") where the X display
// cannot be opened: a display of this machine is served through its socket, so look for that first.
// No trial connection: leaving as the server's only client would make it reset under the real one.
bool xDisplayOpens(const QByteArray& display) {
  const int colon = display.lastIndexOf(':');
  if (colon < 0) return true;
  const QByteArray host = display.left(colon);
  if (!host.isEmpty() && host != "unix") return true;  // another machine's display: Qt finds out
  QByteArray number = display.mid(colon + 1);
  if (const int dot = number.indexOf('.'); dot >= 0) number.truncate(dot);
  bool isNumber = false;
  number.toInt(&isNumber);
  if (!isNumber) return true;
  struct stat status {};
  return ::stat(("/tmp/.X11-unix/X" + number).constData(), &status) == 0;
}

void requireDisplay(int argc, char** argv) {
  const QByteArray platform = requestedPlatform(argc, argv);
  // Another platform was chosen, or a Wayland session may serve: Qt decides there.
  if (!platform.isEmpty() && !platform.startsWith("xcb")) return;
  if (platform.isEmpty() && !qgetenv("WAYLAND_DISPLAY").isEmpty()) return;
  const QByteArray display = qgetenv("DISPLAY");
  const char* program = argc > 0 && argv[0] ? argv[0] : "QuorvelPlayerForMac";
  if (display.isEmpty()) {
    std::fprintf(stderr,
                 "%s: no X display: DISPLAY is not set. The player shows windows and needs a graphical desktop; "
                 "start it from a desktop session (or under xvfb-run).\n",
                 program);
    std::exit(1);
  }
  if (!xDisplayOpens(display)) {
    std::fprintf(stderr,
                 "%s: the X display \"%s\" cannot be opened. The player shows windows and needs a graphical "
                 "desktop; start it from a desktop session (or under xvfb-run).\n",
                 program, display.constData());
    std::exit(1);
  }
}

}  // namespace

struct Application::Impl {
  enum class Termination { idle, asking, awaitingReply, terminating };

  std::unique_ptr<QApplication> app;
  // The arguments Qt left, as bytes: Qt's own list has lost those that are not UTF-8.
  QStringList arguments;
  ApplicationDelegate* delegate = nullptr;
  std::unique_ptr<detail::SingleInstance> singleInstance;
  std::unique_ptr<detail::SignalWatch> signalWatch;
  std::unique_ptr<detail::WidgetReport> widgetReport;
  Termination termination = Termination::idle;
  bool willTerminateSent = false;
  bool launched = false;
  bool ran = false;
  bool active = false;
  // Requests of later launches that arrive before launching finished.
  std::vector<std::function<void()>> deferred;

  void requestTerminate();
  void finishTerminate();
  void sendWillTerminate();
  void whenLaunched(std::function<void()> request);
};

void Application::Impl::sendWillTerminate() {
  if (willTerminateSent) return;
  willTerminateSent = true;
  if (delegate) delegate->applicationWillTerminate();
}

void Application::Impl::finishTerminate() {
  termination = Termination::terminating;
  sendWillTerminate();
  QCoreApplication::exit(0);
}

void Application::Impl::requestTerminate() {
  // One request at a time: a second Quit or signal while one is pending changes nothing.
  if (termination != Termination::idle) return;
  if (!delegate) {
    finishTerminate();
    return;
  }
  termination = Termination::asking;
  const TerminateReply reply = delegate->applicationShouldTerminate();
  if (termination != Termination::asking) return;  // the delegate replied or quit meanwhile
  switch (reply) {
    case TerminateReply::terminateNow:
      finishTerminate();
      break;
    case TerminateReply::terminateCancel:
      termination = Termination::idle;
      break;
    case TerminateReply::terminateLater:
      termination = Termination::awaitingReply;
      break;
  }
}

void Application::Impl::whenLaunched(std::function<void()> request) {
  if (launched) {
    request();
  } else {
    deferred.push_back(std::move(request));
  }
}

Application& Application::create(int& argc, char** argv) {
  if (!gInstance) gInstance = new Application(argc, argv);  // lives as long as the process
  return *gInstance;
}

Application& Application::shared() {
  if (!gInstance) qFatal("Application::shared() before Application::create()");
  return *gInstance;
}

Application::Application(int& argc, char** argv) : impl_(std::make_unique<Impl>()) {
  requireDisplay(argc, argv);
  impl_->app = std::make_unique<QApplication>(argc, argv);
  for (int i = 0; i < argc; ++i) impl_->arguments << fileNameFromBytes(QByteArray(argv[i] ? argv[i] : ""));
  // Qt's own dialogs and buttons (the colour panel, "OK") speak the language of the program's texts.
  if (prefersSimplifiedChinese(preferredLanguages())) {
    auto* translator = new QTranslator(impl_->app.get());
    if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      QCoreApplication::installTranslator(translator);
  }
  // The delegate decides what closing the last window means.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  Impl* impl = impl_.get();
  impl->signalWatch =
      std::make_unique<detail::SignalWatch>(std::vector<int>{SIGTERM, SIGINT}, [impl] { impl->requestTerminate(); });
  impl->widgetReport = detail::WidgetReport::fromEnvironment();
  QObject::connect(impl->app.get(), &QGuiApplication::applicationStateChanged, impl->app.get(),
                   [impl](Qt::ApplicationState state) {
                     const bool nowActive = state == Qt::ApplicationActive;
                     if (nowActive == impl->active) return;
                     impl->active = nowActive;
                     if (!impl->delegate) return;
                     if (nowActive) {
                       impl->delegate->applicationDidBecomeActive();
                     } else {
                       impl->delegate->applicationDidResignActive();
                     }
                   });
#ifndef QT_NO_SESSIONMANAGER
  QObject::connect(impl->app.get(), &QGuiApplication::commitDataRequest, impl->app.get(),
                   [impl](QSessionManager& manager) {
                     impl->requestTerminate();
                     if (impl->termination == Impl::Termination::idle && manager.allowsInteraction()) manager.cancel();
                   });
#endif
  // A quit that did not come through terminate() still tells the delegate.
  QObject::connect(impl->app.get(), &QCoreApplication::aboutToQuit, impl->app.get(),
                   [impl] { impl->sendWillTerminate(); });
}

void Application::setDelegate(ApplicationDelegate* delegate) { impl_->delegate = delegate; }

ApplicationDelegate* Application::delegate() const { return impl_->delegate; }

int Application::run() {
  Impl* impl = impl_.get();
  if (impl->ran) return 0;
  impl->ran = true;

  const QStringList files = commandLineFiles(impl->arguments);
  impl->singleInstance = std::make_unique<detail::SingleInstance>(detail::SingleInstance::defaultSocketPath());
  switch (impl->singleInstance->claimOrForward(files)) {
    case detail::SingleInstance::Outcome::forwarded:
      impl->singleInstance.reset();
      return 0;
    case detail::SingleInstance::Outcome::notAnswered:
      impl->singleInstance.reset();
      std::fprintf(stderr,
                   "%s: the running player does not answer; it opens what this launch asked for when it "
                   "responds again.\n",
                   qPrintable(QCoreApplication::applicationName()));
      return 1;
    case detail::SingleInstance::Outcome::forwardFailed:
      impl->singleInstance.reset();
      std::fprintf(stderr, "%s: the running player does not answer, and nothing could be handed to it.\n",
                   qPrintable(QCoreApplication::applicationName()));
      return 1;
    case detail::SingleInstance::Outcome::primary:
      break;
  }
  impl->singleInstance->onOpenFiles = [impl](const QStringList& forwarded) {
    impl->whenLaunched([impl, forwarded] {
      std::vector<std::string> paths;
      for (const QString& file : forwarded) paths.push_back(file.toStdString());
      if (impl->delegate && !paths.empty()) impl->delegate->applicationOpenFiles(paths);
    });
  };
  impl->singleInstance->onReopen = [this, impl] {
    impl->whenLaunched([this, impl] {
      if (impl->delegate) impl->delegate->applicationShouldHandleReopen(hasVisibleWindows());
    });
  };

  // The launch files open before launching finishes, both on the first loop turn.
  QMetaObject::invokeMethod(
      impl->app.get(),
      [impl, files] {
        std::vector<std::string> paths;
        for (const QString& file : files) paths.push_back(file.toStdString());
        if (impl->delegate && !paths.empty()) impl->delegate->applicationOpenFiles(paths);
        if (impl->delegate) impl->delegate->applicationDidFinishLaunching();
        impl->launched = true;
        auto deferred = std::move(impl->deferred);
        for (auto& request : deferred) request();
      },
      Qt::QueuedConnection);

  // A terminate granted before the loop started has nothing left to quit.
  const int code = impl->termination == Impl::Termination::terminating ? 0 : QApplication::exec();
  impl->singleInstance.reset();
  return code;
}

void Application::terminate() { impl_->requestTerminate(); }

void Application::replyToApplicationShouldTerminate(bool shouldTerminate) {
  Impl* impl = impl_.get();
  if (impl->termination != Impl::Termination::awaitingReply && impl->termination != Impl::Termination::asking) return;
  if (shouldTerminate) {
    impl->finishTerminate();
  } else {
    impl->termination = Impl::Termination::idle;
  }
}

void Application::lastWindowClosed() {
  if (impl_->delegate && impl_->delegate->applicationShouldTerminateAfterLastWindowClosed()) terminate();
}

bool Application::hasVisibleWindows() const {
  for (const QWindow* window : QGuiApplication::topLevelWindows()) {
    if (!window->isVisible()) continue;
    const Qt::WindowType type = window->type();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop) continue;
    return true;
  }
  return false;
}

}  // namespace zq::platform

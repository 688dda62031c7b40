#pragma once
// Base of every window controller: the dark chrome without title or window buttons, the log tag,
// an optional identifier, a one-shot close callback for the window's owner, and the window's
// close, become-key and resign-key moments sent on the bus as ZQWindowControllerEvent.
// Controllers come only from scenes (ZQSceneRegistry), which call init(coder) and loadWindow().
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QPointer>
#include <QWidget>

#include "Foundation/Util/Runtime/ZQClassRegistry.h"

class ZQSceneCoder;
class ZQViewController;

class ZQWindowController : public ZQObject, public std::enable_shared_from_this<ZQWindowController> {
 public:
  // Log tag of every line the base writes; "leak" for every window controller.
  std::string TAG = "leak";

  ZQWindowController() = default;
  ~ZQWindowController() override;
  ZQWindowController(const ZQWindowController&) = delete;
  ZQWindowController& operator=(const ZQWindowController&) = delete;
  std::string className() const override { return "ZQWindowController"; }

  virtual std::optional<std::string> customId() const { return customId_; }
  virtual void setCustomId(std::optional<std::string> id) { customId_ = std::move(id); }
  virtual std::function<void()> willClose() const { return willClose_; }
  virtual void setWillClose(std::function<void()> block) { willClose_ = std::move(block); }
  virtual bool isKeyWindow() const { return isKeyWindow_; }
  virtual void setIsKeyWindow(bool key) { isKeyWindow_ = key; }

  // Hook called when the window is about to close, before the willClose closure.
  virtual void windowWillClose() {}

  // Sets the fields and starts observing the window; false refuses the scene.
  virtual bool init(const ZQSceneCoder& coder);
  // Makes the window, loads the content view into it, then windowDidLoad().
  void loadWindow(const std::shared_ptr<ZQViewController>& content);
  // Applies the chrome; subclasses call the base first.
  virtual void windowDidLoad();
  // The top-level widget the window is made of; the controller owns it.
  virtual QWidget* makeWindow();

  QWidget* window() const { return window_; }
  const std::shared_ptr<ZQViewController>& contentViewController() const { return content_; }
  void showWindow();

  // customId when set, otherwise the controller's own identity as decimal text.
  std::string identifier() const;
  // The identity of a window for its per-window bus key; assigned once per window from the
  // process-wide counter.
  static std::string windowHash(const QWidget* window);
  // A window of one size at least, centred on the main screen's visible frame.
  static void centreOnMainScreen(QWidget* window, QSize size);
  // Makes the window, each time it shows without one, a transient child of the window it was opened
  // from (the active window then, else a shown top-level window): it stays above that window, not
  // above other programs.
  static void keepAboveOpener(QWidget* window);

  // Entry points of the window's notifications (the window reports to its controller).
  void onWindowWillClose(QWidget* window);
  void onWindowDidBecomeKey(QWidget* window);
  void onWindowDidResignKey(QWidget* window);

 private:
  template <class F>
  void notify(F&& send);
  bool concerns(QWidget* window) const;
  void log(const std::string& literal) const;

  std::optional<std::string> customId_;
  std::function<void()> willClose_;
  bool isKeyWindow_ = false;
  bool observing_ = false;
  std::string typeName_;
  std::int64_t ownIdentity_ = 0;
  QPointer<QWidget> window_;
  std::shared_ptr<ZQViewController> content_;
};

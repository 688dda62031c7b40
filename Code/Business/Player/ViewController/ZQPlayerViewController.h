#pragma once
// The content view controller of every player window: makes the window's box manager (and so
// its boxes) under the window id, builds the layer stack into its root view, forwards the view
// life cycle to the boxes, hands files to the window's open-file box, and reports the time from
// its creation to each appearance and disappearance.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "Business/Player/WindowController/ZQPlayerWindowEvent.h"
#include "Foundation/UIKit/WindowController/ZQViewController.h"

class ZQPlayerBoxManager;
class ZQPlayerBoxProtocol;
class ZQPlayerUIManager;

class ZQPlayerViewController : public ZQViewController, public ZQPlayerWindowEvent {
 public:
  ZQPlayerViewController() = default;
  ~ZQPlayerViewController() override;
  std::string className() const override { return "ZQPlayerViewController"; }

  bool init(const ZQSceneCoder& coder) override;
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear() override;
  void viewDidAppear() override;
  void viewDidDisappear() override;
  void viewDidLayout() override;

  // The root view follows the window's new size before the window has it.
  void playerWindowWillResize(QWidget* window, const QSize& size) override;

  // Hands a path or URL text to the window's open-file box.
  void openFile(const std::string& fileName);
  // Several files of one request, handed to the open-file box together (the first plays, the
  // others join the playlist after it).
  void openFiles(const std::vector<std::string>& fileNames);
  // Every box of the window hears boxWillAppTerminate.
  void boxesWillTerminate();

  const std::optional<std::string>& id() const { return id_; }
  const std::shared_ptr<ZQPlayerBoxManager>& boxManager() const { return boxManager_; }
  const std::shared_ptr<ZQPlayerUIManager>& UIManager() const { return UIManager_; }

  // Whole milliseconds between two instants, each rounded to the millisecond first.
  static std::int64_t elapsedMilliseconds(std::chrono::system_clock::time_point begin,
                                          std::chrono::system_clock::time_point now);

 private:
  template <class F>
  void sendBoxMessage(F&& send);
  void reportElapsed(const char* action);

  std::shared_ptr<ZQPlayerUIManager> UIManager_;
  std::shared_ptr<ZQPlayerBoxManager> boxManager_;
  std::chrono::system_clock::time_point begin_ = std::chrono::system_clock::now();
  std::optional<std::string> id_;
};

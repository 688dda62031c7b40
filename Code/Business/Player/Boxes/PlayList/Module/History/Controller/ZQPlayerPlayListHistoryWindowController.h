#pragma once
// The borderless window under the playlist's search bar that lists the search history. It closes
// on a click into any other window and when the player window stops being the key window.
#include <QObject>
#include <QPointer>
#include "Business/Player/Boxes/PlayList/View/ZQPlayerPlayListSearchBar.h"
#include <QWidget>
#include <functional>
#include <memory>

#include "Business/Player/WindowController/ZQPlayerWindowEvent.h"

#include "Business/Player/Boxes/PlayList/Module/History/View/ZQPlayerPlayListHistoryListView.h"
class ZQPlayerPlayListSearchBar;

class ZQPlayerPlayListHistoryWindowController : public QObject,
                                                public ZQPlayerWindowEvent,
                                                public std::enable_shared_from_this<ZQPlayerPlayListHistoryWindowController> {
  Q_OBJECT
 public:
  static constexpr int kInitialWidth = 240;
  static constexpr int kInitialHeight = 166;

  // Makes the window (hidden) and its list.
  static std::shared_ptr<ZQPlayerPlayListHistoryWindowController> make();
  ~ZQPlayerPlayListHistoryWindowController() override;

  // The search bar; the list's choices reach it.
  QPointer<ZQPlayerPlayListSearchBar> delegate;
  // The view under which the window is placed.
  QPointer<QWidget> relateView;
  // The list asks for this height whenever it reloads.
  std::function<void(double)> heightDidChangedBlock;

  QWidget* window() const { return window_; }
  ZQPlayerPlayListHistoryListView* listView() const { return listView_; }
  bool isVisible() const { return window_ && window_->isVisible(); }

  void showWindow();
  void close();
  void attach(QWidget* view);
  // 12 points right of the related view's lower-left corner and 5 below it.
  void updatePosition();
  // The list's height plus 10, or a close half a second later when the history is empty.
  void updateHeight(double height);
  void playerWindowDidResignKey() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ZQPlayerPlayListHistoryWindowController() = default;
  void windowDidLoad();

  QPointer<QWidget> window_;
  QPointer<ZQPlayerPlayListHistoryListView> listView_;
};

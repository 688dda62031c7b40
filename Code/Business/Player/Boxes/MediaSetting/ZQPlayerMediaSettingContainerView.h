#pragma once
// The media-settings panel shown in the right-side area of a player window: a row of tab buttons
// at the top and, below it, the selected tab's content in a vertical scroll area.
#include <memory>
#include <vector>

#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include "Business/Protocols/ZQPlayerMediaSettingBoxInterface.h"
#include "Business/Protocols/ZQPlayerRightSideContentViewProtocol.h"
#include "Foundation/UIKit/Segmented/ZQSegmentedView.h"

class ZQPlayerBoxManager;

// Adopted by the media-settings box: the panel reaches the window's boxes through it.
class ZQPlayerMediaSettingContainerViewDelegate {
 public:
  virtual ~ZQPlayerMediaSettingContainerViewDelegate() = default;
  virtual std::shared_ptr<ZQPlayerBoxManager> mediaSettingBoxManager() const = 0;
};

class ZQPlayerMediaSettingContainerView : public QWidget, public ZQPlayerRightSideContentViewProtocol {
  Q_OBJECT
 public:
  static constexpr double kDefaultWidth = 300;
  static constexpr int kTabRowBottom = 50;

  explicit ZQPlayerMediaSettingContainerView(const QRect& frame = QRect());
  ~ZQPlayerMediaSettingContainerView() override;

  std::weak_ptr<ZQPlayerBoxManager> boxManager;
  std::weak_ptr<ZQPlayerMediaSettingContainerViewDelegate> delegate;
  // The tabs, sorted by ascending priority.
  std::vector<ZQPlayerMediaSettingItem> itemList;

  ZQSegmentedView* segmentView() const { return segmentView_; }
  QScrollArea* scrollView() const { return scrollView_; }
  // The content view shown in the scroll area, or none.
  QWidget* shownContentView() const;

  // Rebuilds the tab row from itemList; the first title is marked.
  void reloadSegments();
  // Shows the content view of the item; an index beyond the list or an item without a view
  // changes nothing.
  void showItem(long index);

  // ZQPlayerRightSideContentViewProtocol
  std::string viewIdentifier() const override { return "MediaSetting"; }
  bool isShowing() const override { return isShowing_; }
  void setIsShowing(bool showing) override { isShowing_ = showing; }
  bool isResizable() const override { return false; }
  // Measured once from the window's media-settings box (300 without one); 0 measures again.
  double viewWidth() override;
  void setViewWidth(double width) override { viewWidth_ = width; }
  double minViewWidth() const override { return minViewWidth_; }
  void setMinViewWidth(double width) override { minViewWidth_ = width; }
  bool associateWithContainerEntrance() const override { return false; }
  // Logs where the panel came to rest, then holds the controls.
  void contentViewDidShow() override;
  void contentViewDidHide() override { resumeWakeUpBoxes(); }
  void suspendWakeUpBoxes();
  // Closes the shared colour panel first: a colour being picked belongs to the panel's tabs.
  void resumeWakeUpBoxes();

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent*) override {}

 private:
  std::optional<std::string> windowId() const;
  void setWakeUpHold(bool hold);
  void layoutShownContent();

  QPointer<ZQSegmentedView> segmentView_;
  QScrollArea* scrollView_ = nullptr;
  bool isShowing_ = false;
  double viewWidth_ = 0;
  double minViewWidth_ = 300;
};

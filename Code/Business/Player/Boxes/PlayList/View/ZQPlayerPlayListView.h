#pragma once
// The playlist panel at the right side of a player window: the entries of one data source as
// text rows, cards or rows under folder headers, the playing entry marked and scrolled to, play
// by double click, delete by the trash button, the style switch and the search bar.
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Business/Player/Boxes/PlayList/View/ViewCell/ZQPlayerFolderPlayListHeaderViewCell.h"
#include "Business/Player/Boxes/PlayList/View/ZQPlayerPlayListSearchBar.h"
#include "Business/Player/PlayList/Model/ZQPlayerPlayListDataSourceProtocol.h"
#include "Business/Protocols/ZQPlayerPlayListViewDelegate.h"
#include "Business/Protocols/ZQPlayerRightSideContentViewProtocol.h"

#include <QTableWidget>

#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/UIKit/Label/ZQLabel.h"
class ZQPlayerBoxManager;
class ZQTablRowView;

enum class ZQPlayListStyle : int { text = 0, image = 1, folder = 2 };

class ZQPlayerPlayListView : public QWidget,
                             public ZQPlayerRightSideContentViewProtocol,
                             public ZQPlayerPlayListSearchBarDelegate,
                             public ZQPlayerFolderPlayListHeaderViewCellDelegate {
  Q_OBJECT
 public:
  static constexpr const char* kListStyleCacheKey = "ListStyleCacheKey";
  static constexpr const char* kViewIdentifier = "PlayList";
  static constexpr qint64 kProgressTag = 3000000111;
  static constexpr int kTextRowHeight = 40;
  static constexpr int kImageRowHeight = 90;

  explicit ZQPlayerPlayListView(const std::shared_ptr<ZQPlayerBoxManager>& boxManager, QWidget* parent = nullptr);
  ~ZQPlayerPlayListView() override;

  std::weak_ptr<ZQPlayerBoxManager> boxManager;
  std::weak_ptr<ZQPlayerPlayListViewDelegate> delegate;
  std::weak_ptr<ZQPlayerPlayListDataSourceProtocol> dataSource;
  std::map<std::string, bool> folderExpandCache;
  bool scrollWithAnimation = false;
  bool isScrolling = false;
  ZQPlayerPlayListItemRef playingItem;

  ZQPlayListStyle listStyle() const { return listStyle_; }
  QTableWidget* tableView() const { return tableView_; }
  ZQButton* styleButton() const { return styleButton_; }
  ZQButton* trashButton() const { return trashButton_; }
  ZQButton* playModeButton() const { return playModeButton_; }
  ZQPlayerPlayListSearchBar* searchBar() const { return searchBar_; }
  ZQLabel* titleLabel() const { return titleLabel_; }

  // The rows shown: groups and entries in the folder style, entries otherwise. Each use also tells
  // the data source whether the folder view shows.
  ZQPlayerFolderTiledList displayList() const;
  // The view the table shows in a row (made when the row is first laid out); null outside.
  QWidget* cellView(int row);
  ZQTablRowView* rowView(int row) const;

  void loadListStyle();
  virtual void setupUI();
  // The one way to show a data source; animated first lets it load.
  void reload(const std::shared_ptr<ZQPlayerPlayListDataSourceProtocol>& dataSource, bool animated);
  virtual void suspendWakeUpBoxes();
  virtual void resumeWakeUpBoxes();
  // The panel's own hold on the window's controls.
  void setWakeUpHold(bool hold);

  void tableViewDoubleAction();
  void trashButtonAction();
  void styleButtonAction();

  // ZQPlayerFolderPlayListHeaderViewCellDelegate
  void folderHeaderViewCellDidClick(const ZQPlayerFolderPlayListItemRef& item) override;
  // ZQPlayerPlayListSearchBarDelegate
  bool searchBarDidChangeKeywords(const std::string& keywords, bool save) override;

  // ZQPlayerRightSideContentViewProtocol
  std::string viewIdentifier() const override { return kViewIdentifier; }
  bool isShowing() const override { return isShowing_; }
  void setIsShowing(bool showing) override { isShowing_ = showing; }
  bool isResizable() const override { return true; }
  double viewWidth() override { return viewWidth_; }
  void setViewWidth(double width) override { viewWidth_ = width; }
  double minViewWidth() const override { return minViewWidth_; }
  void setMinViewWidth(double width) override { minViewWidth_ = width; }
  bool associateWithContainerEntrance() const override { return true; }
  void contentViewDidShow() override { suspendWakeUpBoxes(); }
  void contentViewDidHide() override { resumeWakeUpBoxes(); }

  // Image and tool tip of the style button for a style.
  static const char* styleImageName(ZQPlayListStyle style);
  static const char* styleToolTipKey(ZQPlayListStyle style);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void reloadTable();
  void scrollToPlayingItem();
  void updateStyleButton();
  void makeVisibleRows();
  QWidget* makeCell(int row, const ZQPlayerFolderTiledList& list);
  void syncRowSelection();
  int rowHeight(int row, const ZQPlayerFolderTiledList& list) const;

  ZQPlayListStyle listStyle_ = ZQPlayListStyle::image;
  QPointer<QTableWidget> tableView_;
  QPointer<ZQButton> styleButton_;
  QPointer<ZQButton> trashButton_;
  QPointer<ZQButton> playModeButton_;
  std::vector<QPointer<QWidget>> sortButtons_;
  QPointer<ZQPlayerPlayListSearchBar> searchBar_;
  QPointer<ZQLabel> titleLabel_;
  bool isShowing_ = false;
  double viewWidth_ = 300.0;
  double minViewWidth_ = 230.0;
};

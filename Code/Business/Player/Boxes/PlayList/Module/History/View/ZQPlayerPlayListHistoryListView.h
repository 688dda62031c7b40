#pragma once
// The content of the search-history window: a header with its title and a clear-all button, then
// one row per stored keyword (room for 8 before the list scrolls).
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QScrollArea;
class ZQButton;
class ZQLabel;
class ZQPlayerPlayListHistoryListView;

class ZQPlayerPlayListHistoryListViewCell : public QWidget {
  Q_OBJECT
 public:
  explicit ZQPlayerPlayListHistoryListViewCell(QWidget* parent = nullptr);

  ZQPlayerPlayListHistoryListView* delegate = nullptr;
  std::optional<std::string> currentItem;

  ZQButton* maskBtn() const { return maskBtn_; }
  ZQButton* clearBtn() const { return clearBtn_; }
  ZQLabel* titleLbl() const { return titleLbl_; }
  void setItem(const std::string& keyword);

  void maskBtnAction(ZQButton* sender);
  void clearBtnAction(ZQButton* sender);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  ZQButton* maskBtn_;
  ZQButton* clearBtn_;
  ZQLabel* titleLbl_;
};

class ZQPlayerPlayListHistoryListView : public QWidget {
  Q_OBJECT
 public:
  static constexpr double historyRowHeight = 38.0;
  static constexpr int kMaxVisibleRows = 8;

  explicit ZQPlayerPlayListHistoryListView(QWidget* parent = nullptr);

  // Set by the window controller: the height wanted after a reload, and a chosen keyword.
  std::function<void(double)> heightDidChanged;
  std::function<void(const std::string&)> didChoose;

  ZQLabel* titleLbl() const { return titleLbl_; }
  ZQButton* clearBtn() const { return clearBtn_; }
  // The rows as last reloaded, top first.
  const std::vector<QPointer<ZQPlayerPlayListHistoryListViewCell>>& cells() const { return cells_; }

  void reloadData();
  void clearBtnAction(ZQButton* sender);
  void cellDidChoose(const std::string& keyword);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  ZQLabel* titleLbl_;
  ZQButton* clearBtn_;
  QScrollArea* tableContainerView_;
  QWidget* tableView_;
  std::vector<QPointer<ZQPlayerPlayListHistoryListViewCell>> cells_;
};

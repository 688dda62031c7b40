#pragma once
// The search field at the top of the playlist panel: typing filters the default list through the
// panel's box, the clear button returns to the default list, and while the field is empty a small
// window under it lists the search history.
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "Foundation/UIKit/TextField/ZQTextField.h"

#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/UIKit/ImageView/ZQImageView.h"
class ZQPlayerBoxManager;
class ZQPlayerPlayListHistoryWindowController;

class ZQPlayerPlayListSearchBarDelegate {
 public:
  virtual ~ZQPlayerPlayListSearchBarDelegate() = default;
  // The keywords typed, chosen from the history or cleared; the panel hands them to its box.
  // Answers false when the panel has no box to search with.
  virtual bool searchBarDidChangeKeywords(const std::string& keywords, bool save) = 0;
};

class ZQPlayerPlayListSearchTextFieldDelegate {
 public:
  virtual ~ZQPlayerPlayListSearchTextFieldDelegate() = default;
  virtual void updateHistoryWindow() = 0;
};

class ZQPlayerPlayListSearchTextField : public ZQTextField {
  Q_OBJECT
 public:
  using ZQTextField::ZQTextField;
  ZQPlayerPlayListSearchTextFieldDelegate* zqDelegate = nullptr;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

class ZQPlayerPlayListSearchBar : public QWidget, public ZQPlayerPlayListSearchTextFieldDelegate {
  Q_OBJECT
 public:
  explicit ZQPlayerPlayListSearchBar(QWidget* parent = nullptr);
  ~ZQPlayerPlayListSearchBar() override;

  ZQPlayerPlayListSearchBarDelegate* delegate = nullptr;
  std::weak_ptr<ZQPlayerBoxManager> boxManager;
  std::optional<std::string> keywords;
  std::optional<bool> isInSearch = false;

  ZQImageView* icon();
  ZQButton* clearBtn();
  ZQPlayerPlayListSearchTextField* keywordsTF();
  ZQPlayerPlayListHistoryWindowController* historyWindowController() const { return historyWindowController_.get(); }

  // The one way from the bar to the search.
  void setKeywords(const std::string& text, bool save);
  // Shows the field's text and the clear button for a list the panel shows, without searching.
  void showKeywords(const std::string& text);
  void updateHistoryWindow() override;
  // The user edited the field.
  void controlTextDidChange();
  void clearBtnAction(ZQButton* sender);
  // A history entry was chosen: it is searched again, without entering the history anew.
  void chooseHistoryKeyword(const std::string& keyword);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void closeHistoryWindow();

  QPointer<ZQImageView> icon_;
  QPointer<ZQButton> clearBtn_;
  QPointer<ZQPlayerPlayListSearchTextField> keywordsTF_;
  std::shared_ptr<ZQPlayerPlayListHistoryWindowController> historyWindowController_;
};

#pragma once
// The renderer list of one player window: a timed search with a progress bar, the renderers the
// casting box's DLNA player knows, and a connect / disconnect button. It reaches the window's
// boxes only over the bus, with the window id of its box manager; its one direct partner is its
// delegate, the casting box.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "Business/Player/Boxes/DLNA/View/ZQPlayerDLNAProjectionCellView.h"
#include "Business/Protocols/ZQPlayerDMSInterface.h"
#include "Corvex/AppleDLNAPlayer.h"

#include <QProgressBar>
#include <QScrollArea>
#include <QTimer>

#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/UIKit/Label/ZQLabel.h"

class ZQPlayerBoxManager;

class ZQPlayerDMSView : public QWidget, public ZQPlayerDLNAProjectionTabRowViewEvent {
  Q_OBJECT
 public:
  static constexpr int kSearchSeconds = 5;
  // The countdown waits for discovery's first search to have had its time, up to this long in all.
  static constexpr int kLongestSearchSeconds = 20;
  static constexpr int kDeviceTop = 143;
  static constexpr int kDeviceTopConnected = 40;

  explicit ZQPlayerDMSView(const std::shared_ptr<ZQPlayerBoxManager>& boxManager);
  ~ZQPlayerDMSView() override;

  // Rows arriving one by one: a UUID already listed changes nothing.
  void addDMR(const std::shared_ptr<Corvex::DMRInfo>& info);
  // Removing the connected renderer disconnects first.
  void removeDMR(const std::shared_ptr<Corvex::DMRInfo>& info);
  void connect();
  void disconnect();
  // The refresh button, and every appearance of the window.
  void refresh();
  // Restarts the countdown and reloads the rows from the casting box.
  void startSearch();
  // One second of the countdown.
  void searchTick();
  void finishSearch();
  // Whether the countdown runs.
  bool searching() const;

  // Actions.
  void onRefreshClick();
  void onConnectClick();
  void onCloseClick();

  // ZQPlayerDLNAProjectionTabRowViewEvent
  void onTabRowClick(const std::optional<std::string>& uuid) override;
  void onTabRowDoubleClick(const std::optional<std::string>& uuid) override;

  // The rows as the table draws them.
  void reloadData();

  // Fields.
  const std::vector<std::shared_ptr<Corvex::DMRInfo>>& data() const { return data_; }
  void setData(std::vector<std::shared_ptr<Corvex::DMRInfo>> data) { data_ = std::move(data); }
  const std::string& selectedUUID() const { return selectedUUID_; }
  const std::string& connectedUUID() const { return connectedUUID_; }
  void setDeletgate(std::weak_ptr<ZQPlayerDMSViewEvent> delegate) { deletgate_ = std::move(delegate); }
  QProgressBar* progress() const { return progress_; }
  ZQLabel* loadingTips() const { return loadingTips_; }
  QWidget* normalLayout() const { return normalLayout_; }
  QWidget* emptyLayout() const { return emptyLayout_; }
  QWidget* deviceLayout() const { return deviceLayout_; }
  ZQButton* connectButtonBorder() const { return connectButtonBorder_; }
  ZQLabel* connectText() const { return connectText_; }
  QTimer* timer() const { return timer_; }
  int countdown() const { return countdown_; }
  // The rows of the last reload, in order.
  std::vector<ZQPlayerDLNAProjectionCellView*> rows() const;
  // How many reloads ran (queued ones included once they ran).
  int reloadCount() const { return reloadCount_; }

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  void setupUI();
  void createNormalLayout();
  void createEmptyLayout();
  void layoutDevicePanel();
  void queueReload();
  template <class P>
  std::vector<std::shared_ptr<P>> windowListeners() const;

  std::weak_ptr<ZQPlayerBoxManager> boxManager_;
  QPointer<ZQButton> connectButtonBorder_;
  QPointer<ZQLabel> connectText_;
  QPointer<QWidget> deviceLayout_;
  QPointer<QWidget> normalLayout_;
  QPointer<QWidget> emptyLayout_;
  QPointer<QProgressBar> progress_;
  QPointer<ZQLabel> loadingTips_;
  QPointer<QWidget> tableView_;
  QPointer<QScrollArea> scrollView_;
  QPointer<QWidget> tableHead_;
  QPointer<ZQButton> refreshButton_;
  std::vector<std::shared_ptr<Corvex::DMRInfo>> data_;
  std::string selectedUUID_;
  std::string connectedUUID_;
  QPointer<QTimer> timer_;
  int countdown_ = 0;
  int deviceTop_ = kDeviceTop;
  int reloadCount_ = 0;
  std::weak_ptr<ZQPlayerDMSViewEvent> deletgate_;
};

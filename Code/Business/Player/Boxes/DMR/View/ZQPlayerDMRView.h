#pragma once
// The renderer settings panel: the on/off switch ("dmrKey"), the announced name ("dlnaNameKey"),
// a link that announces the renderer again under the application's name, and a close button.
#include <memory>

#include <QCheckBox>
#include <QPointer>
#include <QWidget>

class ZQButton;
class ZQTextField;
class ZQPlayerBoxManager;

class ZQPlayerDMRView : public QWidget {
  Q_OBJECT

 public:
  explicit ZQPlayerDMRView(const std::shared_ptr<ZQPlayerBoxManager>& boxManager, QWidget* parent = nullptr);

  // The stored name, even an empty one, else the application's name.
  static QString currentDeviceName();

  void onCloseClick();
  void onRefreshClick();
  void chekcAction();
  void controlTextDidChange();

  std::weak_ptr<ZQPlayerBoxManager> boxManager;
  QPointer<QCheckBox> checkButton;
  QPointer<ZQButton> refreshMessage;
  QPointer<ZQTextField> deviceNameMessage;
  QPointer<QWidget> picture;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setupUI();
  void setRefreshColor(const char* hex);
};

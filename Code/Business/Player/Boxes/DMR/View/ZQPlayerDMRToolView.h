#pragma once
// The renderer's row in the tool menu: a label and a switch that writes "dmrKey".
#include <QCheckBox>
#include <QPointer>
#include <QWidget>

class ZQLabel;

class ZQPlayerDMRToolView : public QWidget {
  Q_OBJECT

 public:
  explicit ZQPlayerDMRToolView(QWidget* parent = nullptr);

  QPointer<ZQLabel> text;
  QPointer<QCheckBox> check;

  void chekcAction();

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

#pragma once
// The strip along the top of a player window's controls: a background and, at its right end,
// the private-mode and stay-on-top toggle buttons. The buttons flip their own state and tell
// the delegate the new one.
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include "Foundation/UIKit/Button/ZQButton.h"

class ZQPlayerControlHeaderViewDelegate {
 public:
  virtual ~ZQPlayerControlHeaderViewDelegate() = default;
  virtual void headerViewDidChangePrivateMode(bool on) = 0;
  virtual void headerViewDidChangeStayOnTop(bool on) = 0;
};

class ZQPlayerControlHeaderView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 31;

  explicit ZQPlayerControlHeaderView(QWidget* parent = nullptr);

  ZQPlayerControlHeaderViewDelegate* delegate = nullptr;

  QLabel* backgroundView() const { return backgroundView_; }
  ZQButton* stayTopButton() const { return stayTopButton_; }
  ZQButton* inPrivateBtn() const { return inPrivateBtn_; }

  void inPrivateButtonClicked(ZQButton* sender);
  void stayTopButtonClicked(ZQButton* sender);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPointer<QLabel> backgroundView_;
  QPointer<ZQButton> stayTopButton_;
  QPointer<ZQButton> inPrivateBtn_;
};

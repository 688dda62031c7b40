#pragma once
// Keeps a child's explicit geometry in step with its host: the rule runs now and at every
// resize of the host. The follower belongs to the child, so it ends with it.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class ZQHostFollower : public QObject {
  Q_OBJECT
 public:
  using Rule = std::function<QRect(const QRect& hostRect)>;

  static void follow(QWidget* child, QWidget* host, Rule rule);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ZQHostFollower(QWidget* child, QWidget* host, Rule rule);
  void apply();

  QPointer<QWidget> child_;
  QPointer<QWidget> host_;
  Rule rule_;
};

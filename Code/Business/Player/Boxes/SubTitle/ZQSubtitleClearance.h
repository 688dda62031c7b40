#pragma once
// Keeps the subtitles clear of the controls over the picture: the shown control bar along the
// bottom and a side panel at the right. It watches the canvas, the controls layer and the panel
// layer for the controls' geometry; whether the bar is shown (it fades, it is not hidden) is told
// by the owner. The covered strips go to the engine in the canvas's device pixels.
#include <functional>

#include <QObject>
#include <QPointer>
#include <QWidget>

class ZQPlayerUIManager;

class ZQSubtitleClearance : public QObject {
 public:
  // bottom, right: the canvas's covered strips, in its device pixels.
  using Apply = std::function<void(int bottom, int right)>;

  // Lives as long as the canvas (its parent).
  ZQSubtitleClearance(ZQPlayerUIManager& ui, Apply apply);

  void setBarShown(bool shown);
  // Measures the controls again and hands the strips on.
  void update();

  // The canvas's covered strips now, in its own pixels.
  int coveredBottom() const;
  int coveredRight() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watch(QWidget* layer);

  QPointer<QWidget> canvas_;
  QPointer<QWidget> controls_;
  QPointer<QWidget> panels_;
  Apply apply_;
  bool barShown_ = false;
};

#pragma once
// One recording's control: makes the countdown view and places it centred over the video,
// 86 points above the bottom of the controls layer.
#include <QPointer>
#include <memory>

#include "Business/Player/Boxes/Gif/ZQPlayerGifView.h"

class ZQPlayerUIManager;

class ZQPlayerGifManager {
 public:
  ZQPlayerGifManager() = default;
  ~ZQPlayerGifManager();
  ZQPlayerGifManager(const ZQPlayerGifManager&) = delete;
  ZQPlayerGifManager& operator=(const ZQPlayerGifManager&) = delete;

  void showControlView(const std::weak_ptr<ZQPlayerGifViewDelegate>& delegate,
                       const std::weak_ptr<ZQPlayerBoxManager>& boxManager);

  // Where the control sits in a layer of that size.
  static QRect controlRect(const QRect& host, int width);

  std::shared_ptr<ZQPlayerUIManager> UIManager;
  ZQPlayerGifView* gifControlView() const { return gifControlView_; }

 private:
  QPointer<ZQPlayerGifView> gifControlView_;
};

#pragma once
// The clip range panel of a window: a click on the tool row named "视频截取" opens it over the
// video; the end of the medium closes it. No row of that name is registered, so only a row
// another part adds opens it.
#include <QPointer>
#include <cstdint>

#include "Business/Player/Boxes/Base/ZQPlayerBaseBox.h"
#include "Business/Player/Boxes/ClipCapture/ZQPlayerVideoCaptureContainerView.h"
#include "Business/Protocols/ZQPlayerEngineBoxEvent.h"
#include "Business/Protocols/ZQPlayerToolBoxEvent.h"

class ZQPlayerVideoCaptureBox : public ZQPlayerBaseBox, public ZQPlayerEngineBoxEvent, public ZQPlayerToolBoxEvent {
 public:
  static constexpr const char* kItemName = "视频截取";

  ZQPlayerVideoCaptureBox() = default;
  ~ZQPlayerVideoCaptureBox() override;
  std::string className() const override { return "ZQPlayerVideoCaptureBox"; }
  void init(const ZQPlayerBoxParameters& parameters) override;

  void openPanel();
  // Where the panel sits in a controls layer of that size.
  static QRect panelRect(const QRect& host);

  // ZQPlayerToolBoxEvent
  void onToolItemClickWithItem(const ZQPlayerToolItemRef& item) override;
  // ZQPlayerEngineBoxEvent
  void onPlayerPrepared() override;
  void onPlayerDidEnd() override;

  ZQPlayerVideoCaptureContainerView* videoCaptureView() const { return videoCaptureView_; }
  int64_t duration() const { return duration_; }

 private:
  QPointer<ZQPlayerVideoCaptureContainerView> videoCaptureView_;
  int64_t duration_ = 0;
};

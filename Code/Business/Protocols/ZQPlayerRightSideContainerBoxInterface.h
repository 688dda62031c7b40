#pragma once
// The right-side container box of one player window, under
// "ZQPlayerRightSideContainerBoxInterface/<window id>": boxes register their panel views and ask
// for them to be shown and hidden.
class ZQPlayerRightSideContentViewProtocol;

class ZQPlayerRightSideContainerBoxInterface {
 public:
  static constexpr const char* key = "ZQPlayerRightSideContainerBoxInterface";
  virtual ~ZQPlayerRightSideContainerBoxInterface() = default;

  // Enters the view under its identifier (replacing one with the same identifier); it joins the
  // window only when first shown. A view without a Qt parent is kept alive by the panel.
  virtual void registerContentView(ZQPlayerRightSideContentViewProtocol* view) = 0;
  // Slides the view in (the shown one slides out); registers it when it was not.
  virtual void showContentView(ZQPlayerRightSideContentViewProtocol* view) = 0;
  // Slides the view out when it is the shown one.
  virtual void hideContentView(ZQPlayerRightSideContentViewProtocol* view) = 0;
  // Slides out whatever is shown.
  virtual void hideCurrentContentView() = 0;
};

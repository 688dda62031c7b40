#pragma once
// The life cycle every box of a player window hears. A box is created by name, then init()
// runs with the parameters; a box overrides only the messages it wants (empty ones are skipped).
#include <any>
#include <map>
#include <string>

// "id": the window id (std::string); "boxManager": the creating manager
// (std::shared_ptr<ZQPlayerBoxManager>).
using ZQPlayerBoxParameters = std::map<std::string, std::any>;

class ZQPlayerBoxProtocol {
 public:
  static constexpr const char* key = "ZQPlayerBoxProtocol";
  virtual ~ZQPlayerBoxProtocol() = default;

  virtual void init(const ZQPlayerBoxParameters& parameters) = 0;
  // The content view controller has loaded its view and built the layers.
  virtual void boxLoadView() {}
  virtual void boxDidLoad() {}
  virtual void boxWillAppear() {}
  virtual void boxDidAppear() {}
  // Every layout pass of the window's view.
  virtual void boxDidLayout() {}
  // The window is released by the player module, or the application ends.
  virtual void boxWillAppTerminate() {}
};

#pragma once
// The media-information module: every request opens one more window with the given rows; the
// module holds the open windows until each closes.
#include <map>
#include <memory>
#include <string>

#include "Business/Protocols/ZQFileInfoInterface.h"
#include "Foundation/Util/AppDelegate/AppDelegateProtocol.h"
#include "Foundation/Util/Runtime/ZQClassRegistry.h"

class ZQFileInfoWindowController;

class ZQFileInfoAppDelegate : public ZQObject,
                              public AppDelegateProtocol,
                              public ZQFileInfoInterface,
                              public std::enable_shared_from_this<ZQFileInfoAppDelegate> {
 public:
  std::string className() const override { return "ZQFileInfoAppDelegate"; }
  void init() override;
  void showFileInfo(const ZQFileInfoRowList& rows) override;

  std::map<std::string, std::shared_ptr<ZQFileInfoWindowController>> fileInfoControllerDic;
};

#pragma once
// The plug-in module's global bus role (no window id); others test only whether it is there.
class ZQPluginInterface {
 public:
  static constexpr const char* key = "ZQPluginInterface";
  virtual ~ZQPluginInterface() = default;
};

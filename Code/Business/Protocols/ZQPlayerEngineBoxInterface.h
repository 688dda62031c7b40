#pragma once
// The engine box of one player window, under "ZQPlayerEngineBoxInterface/<window id>".
class ZQPlayerEngineBoxInterface {
 public:
  static constexpr const char* key = "ZQPlayerEngineBoxInterface";
  virtual ~ZQPlayerEngineBoxInterface() = default;
  // The render view's size in points; the engine box converts it to pixels.
  virtual void resize(double width, double height) = 0;
};

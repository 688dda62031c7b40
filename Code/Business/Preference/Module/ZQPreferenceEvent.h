#pragma once
// News from the preferences, under the global key "ZQPreferenceEvent": the review flag at
// launch and after each online-version answer.
class ZQPreferenceEvent {
 public:
  static constexpr const char* key = "ZQPreferenceEvent";
  virtual ~ZQPreferenceEvent() = default;

  virtual void onUpdateEndWithEnable(bool enable) {}
};

#pragma once
// The review flag: off when the process starts, switched on after the launch defaults and set
// by the online-version check afterwards; rows marked for review show only while it is on.
class ZQPreferenceReview {
 public:
  ZQPreferenceReview() = delete;
  static bool reviewEnabled();
  static void setReviewEnabled(bool enabled);
};

#pragma once
// The feedback module's global role on the bus.
class ZQFeedbackInterface {
 public:
  static constexpr const char* key = "ZQFeedbackInterface";
  virtual ~ZQFeedbackInterface() = default;
  // Shows the feedback window with a new feedback form in it.
  virtual void showFeedback() = 0;
};

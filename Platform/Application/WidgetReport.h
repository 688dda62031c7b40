#pragma once
// A test switch: with QUORVEL_WIDGET_REPORT naming a file, SIGUSR1 makes the program write there
// every shown window and widget with its place on the screen, so that a test can aim real input
// at them. Without the variable nothing is installed and the signal keeps its default.
#include <QString>
#include <memory>

#include "Platform/Application/SignalWatch.h"

namespace zq::platform::detail {

class WidgetReport {
 public:
  // Installs the signal handler when the variable is set; a null pointer otherwise.
  static std::unique_ptr<WidgetReport> fromEnvironment();
 private:
  explicit WidgetReport(QString path);
  void write();

  QString path_;
  unsigned long sequence_ = 0;
  // Last: it goes first, so no request reaches a report being taken apart.
  std::unique_ptr<SignalWatch> watch_;
};

}  // namespace zq::platform::detail

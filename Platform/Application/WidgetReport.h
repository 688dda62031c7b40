#pragma once
// A test switch: with QUORVEL_WIDGET_REPORT naming a file, SIGUSR1 makes the program write there
// every shown window and widget with its place on the screen, so that a test can aim real input
// at them. Without the variable nothing is installed and the signal keeps its default.
#include <QString>
#include <memory>

class QSocketNotifier;

namespace zq::platform::detail {

class WidgetReport {
 public:
  // Installs the signal handler when the variable is set; a null pointer otherwise.
  static std::unique_ptr<WidgetReport> fromEnvironment();
  ~WidgetReport();

 private:
  explicit WidgetReport(QString path);
  void write();

  QString path_;
  std::unique_ptr<QSocketNotifier> notifier_;
  unsigned long sequence_ = 0;
};

}  // namespace zq::platform::detail

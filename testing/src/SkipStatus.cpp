// Linked into every test program: a run in which no case failed but some were skipped (a privilege
// or a facility this machine lacks) ends with status 77, which ctest reports as skipped rather than
// passed. A failing run keeps its failure status.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kSkippedStatus = 77;

// Stands in for the default printer, so that the run's summary is printed before the status is set.
class SkipStatus : public ::testing::TestEventListener {
 public:
  explicit SkipStatus(::testing::TestEventListener* printer) : printer_(printer) {}

  void OnTestProgramStart(const ::testing::UnitTest& u) override { printer_->OnTestProgramStart(u); }
  void OnTestIterationStart(const ::testing::UnitTest& u, int i) override { printer_->OnTestIterationStart(u, i); }
  void OnEnvironmentsSetUpStart(const ::testing::UnitTest& u) override { printer_->OnEnvironmentsSetUpStart(u); }
  void OnEnvironmentsSetUpEnd(const ::testing::UnitTest& u) override { printer_->OnEnvironmentsSetUpEnd(u); }
  void OnTestSuiteStart(const ::testing::TestSuite& s) override { printer_->OnTestSuiteStart(s); }
  void OnTestStart(const ::testing::TestInfo& t) override { printer_->OnTestStart(t); }
  void OnTestDisabled(const ::testing::TestInfo& t) override { printer_->OnTestDisabled(t); }
  void OnTestPartResult(const ::testing::TestPartResult& r) override { printer_->OnTestPartResult(r); }
  void OnTestEnd(const ::testing::TestInfo& t) override { printer_->OnTestEnd(t); }
  void OnTestSuiteEnd(const ::testing::TestSuite& s) override { printer_->OnTestSuiteEnd(s); }
  void OnEnvironmentsTearDownStart(const ::testing::UnitTest& u) override { printer_->OnEnvironmentsTearDownStart(u); }
  void OnEnvironmentsTearDownEnd(const ::testing::UnitTest& u) override { printer_->OnEnvironmentsTearDownEnd(u); }
  void OnTestIterationEnd(const ::testing::UnitTest& u, int i) override { printer_->OnTestIterationEnd(u, i); }
  void OnTestProgramEnd(const ::testing::UnitTest& u) override {
    printer_->OnTestProgramEnd(u);
    if (u.Passed() && u.skipped_test_count() > 0) {
      std::printf("%d of %d cases skipped: the run counts as skipped\n", u.skipped_test_count(),
                  u.test_to_run_count());
      std::fflush(nullptr);
      // exit, not _exit: the sanitizers' checks at exit still run and may still fail the run.
      std::exit(kSkippedStatus);
    }
  }

 private:
  std::unique_ptr<::testing::TestEventListener> printer_;
};

const bool installed = [] {
  ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
  if (::testing::TestEventListener* printer = listeners.Release(listeners.default_result_printer()))
    listeners.Append(new SkipStatus(printer));
  return true;
}();

}  // namespace

// A writer process killed at random points never leaves a broken defaults file: the file
// always holds either the last acknowledged record or the one being written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "Platform/Defaults/UserDefaults.h"
#include "Platform/tests/DefaultsWriterRecord.h"
#include "zqtest/TempDir.h"

using namespace zq::platform;

namespace {

// The writer child with its stdout on a pipe.
class Writer {
 public:
  explicit Writer(const std::filesystem::path& file) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fds[1], STDOUT_FILENO);
      ::execl(PLATFORM_DEFAULTS_WRITER, PLATFORM_DEFAULTS_WRITER, file.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    out_ = fds[0];
  }
  ~Writer() {
    kill();
    if (out_ >= 0) ::close(out_);
  }
  bool started() const { return pid_ > 0; }

  // The next acknowledged generation, or none when the child ended.
  std::optional<std::int64_t> nextGeneration() {
    std::string line;
    char c;
    for (;;) {
      const ssize_t n = ::read(out_, &c, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return std::nullopt;
      if (c == '\n') return std::stoll(line);
      line.push_back(c);
    }
  }

  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

}  // namespace

TEST(DefaultsKill, FileAlwaysHoldsACompleteRecordAfterSigkill) {
  zqtest::TempDir dir;
  const auto file = dir / "store.json";
  std::int64_t acknowledged = 3;
  {
    UserDefaults seed(file);
    seed.set("record", test::writerRecordFor(acknowledged));
  }
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> acknowledgementsBeforeKill(0, 3);
  std::uniform_real_distribution<double> pointInCycle(0.0, 1.0);
  int killsDuringWrites = 0;
  for (int round = 0; round < 80; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Writer writer(file);
    ASSERT_TRUE(writer.started());
    // Zero means a kill while the child may still be loading; otherwise somewhere in the write
    // after the last acknowledgement.
    const int wait = acknowledgementsBeforeKill(random);
    if (wait > 0) ++killsDuringWrites;
    auto last = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration cycle{};
    for (int i = 0; i < wait; ++i) {
      auto generation = writer.nextGeneration();
      ASSERT_TRUE(generation.has_value()) << "writer ended early";
      ASSERT_EQ(*generation, acknowledged + 1);
      acknowledged = *generation;
      const auto now = std::chrono::steady_clock::now();
      cycle = now - last;
      last = now;
    }
    // The pause only picks where in the cycle the kill lands; no outcome depends on it.
    std::this_thread::sleep_for(cycle * pointInCycle(random));
    writer.kill();
    // Acknowledgements the child printed before it died, not yet read.
    while (auto generation = writer.nextGeneration()) {
      ASSERT_EQ(*generation, acknowledged + 1);
      acknowledged = *generation;
    }

    UserDefaults check(file);
    const auto record = check.dictionaryForKey("record");
    ASSERT_TRUE(record.has_value());
    const auto generation = record->at("generation").get<std::int64_t>();
    ASSERT_NE(generation, nullptr);
    ASSERT_TRUE(*generation == acknowledged || *generation == acknowledged + 1) << *generation;
    ASSERT_TRUE(*record == test::writerRecordFor(*generation));
    acknowledged = *generation;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      ASSERT_EQ(entry.path().filename().string().find(".broken-"), std::string::npos) << entry.path();
    }
  }
  EXPECT_GT(killsDuringWrites, 0);
}

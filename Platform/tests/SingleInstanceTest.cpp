// The single-instance socket's place without a runtime folder: a private folder of this user in
// the temp folder, and no socket at all where someone else made or linked that folder; and what the
// running instance holds for connections that never deliver their request.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "Platform/Application/SingleInstance.h"
#include "Platform/BundleInfo.h"
#include "zqtest/PlayerProcess.h"
#include "zqtest/TempDir.h"

using zq::platform::detail::SingleInstance;

namespace {

std::filesystem::path folderIn(const std::filesystem::path& base) {
  return base / (std::string(zq::platform::kBundleIdentifier) + "-" + std::to_string(::getuid()));
}

// Only root can hand a folder to another user; elsewhere the cases that need one are skipped.
bool canGiveAway() { return ::geteuid() == 0; }

mode_t modeOf(const std::filesystem::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0;
}

TEST(SingleInstanceFolder, OnlyAPrivateFolderOfThisUserHoldsTheSocket) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path& folder, const std::filesystem::path& base)> prepare;
    bool accepted;
    bool needsRoot = false;
  };
  const Case cases[] = {
      {"missing: made private", [](auto&, auto&) {}, true},
      {"ours but open to others: narrowed", [](auto& folder, auto&) { ::mkdir(folder.c_str(), 0777); ::chmod(folder.c_str(), 0777); }, true},
      {"made by another user", [](auto& folder, auto&) {
         ::mkdir(folder.c_str(), 0700);
         ASSERT_EQ(::chown(folder.c_str(), ::getuid() + 4242, ::getgid()), 0);
       }, false, true},
      {"a link to a folder of ours", [](auto& folder, auto& base) {
         std::filesystem::create_directory(base / "elsewhere");
         std::filesystem::create_directory_symlink(base / "elsewhere", folder);
       }, false},
      {"a plain file", [](auto& folder, auto&) { std::FILE* f = std::fopen(folder.c_str(), "w"); std::fclose(f); }, false},
  };
  int skipped = 0;
  for (const auto& c : cases) {
    if (c.needsRoot && !canGiveAway()) {
      ++skipped;
      continue;
    }
    zqtest::TempDir base;
    const auto folder = folderIn(base.path());
    c.prepare(folder, base.path());
    const QString answer = SingleInstance::privateFolderIn(QString::fromStdString(base.path().string()));
    if (c.accepted) {
      EXPECT_EQ(answer.toStdString(), folder.string()) << c.name;
      EXPECT_EQ(modeOf(folder), 0700u) << c.name;
    } else {
      EXPECT_TRUE(answer.isEmpty()) << c.name;
    }
  }
  if (skipped > 0) GTEST_SKIP() << "a folder made by another user needs root to make";
}

TEST(SingleInstanceFolder, WithoutARuntimeFolderTheSocketLiesInThePrivateFolder) {
  zqtest::TempDir base;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string savedRuntime = runtime ? runtime : "";
  const char* tmp = std::getenv("TMPDIR");
  const std::string savedTmp = tmp ? tmp : "";
  ::unsetenv("XDG_RUNTIME_DIR");
  ::setenv("TMPDIR", base.path().c_str(), 1);

  const QString path = SingleInstance::defaultSocketPath();
  EXPECT_EQ(std::filesystem::path(path.toStdString()).parent_path(), folderIn(base.path()));

  // Someone else's folder there: no socket, and the launch still runs as the first instance.
  if (!canGiveAway()) {
    if (runtime) ::setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    if (tmp) ::setenv("TMPDIR", savedTmp.c_str(), 1); else ::unsetenv("TMPDIR");
    GTEST_SKIP() << "a folder made by another user needs root to make";
  }
  std::filesystem::remove_all(folderIn(base.path()));
  ::mkdir(folderIn(base.path()).c_str(), 0777);
  ASSERT_EQ(::chown(folderIn(base.path()).c_str(), ::getuid() + 4242, ::getgid()), 0);
  const QString refused = SingleInstance::defaultSocketPath();
  EXPECT_TRUE(refused.isEmpty());
  SingleInstance instance(refused);
  EXPECT_EQ(instance.claimOrForward({"/media/a.mp4"}), SingleInstance::Outcome::primary);
  EXPECT_TRUE(std::filesystem::is_empty(folderIn(base.path()))) << "nothing is put in another user's folder";

  if (runtime) ::setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
  if (tmp) ::setenv("TMPDIR", savedTmp.c_str(), 1); else ::unsetenv("TMPDIR");
}

}  // namespace


// The running instance's side of the socket against connections that never send their request.
namespace {

QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "SingleInstanceTest";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  return *app;
}

// A raw connection of this user to the socket, as a stuck or hostile local program holds one.
int connectRaw(const QString& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray bytes = QFile::encodeName(path);
  std::memcpy(address.sun_path, bytes.constData(), std::min<std::size_t>(bytes.size(), sizeof address.sun_path - 1));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// True once the other end closed the connection (end of file or a reset).
bool dropped(int fd) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, 0) <= 0) return false;
  char byte;
  return ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
}

bool spinUntil(const std::function<bool()>& condition) {
  return zqtest::waitFor([&] {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
  });
}

}  // namespace

TEST(SingleInstanceSocket, HeldConnectionsAreCappedAndDroppedWhenIdleWhileALaunchStillGetsThrough) {
  application();
  zqtest::TempDir runtime;
  const QString path = QString::fromStdString((runtime / "player.sock").string());
  SingleInstance primary(path);
  ASSERT_EQ(primary.claimOrForward({}), SingleInstance::Outcome::primary);
  std::vector<QStringList> opened;
  primary.onOpenFiles = [&](const QStringList& files) { opened.push_back(files); };

  // Forty connections that never finish a request, some with a long unfinished line.
  std::vector<int> idle;
  const std::string partial(256 * 1024, 'x');
  for (int i = 0; i < 40; ++i) {
    const int fd = connectRaw(path);
    ASSERT_GE(fd, 0) << i;
    if (i % 2 == 0) {
      ASSERT_GT(::send(fd, partial.data(), partial.size(), MSG_NOSIGNAL | MSG_DONTWAIT), 0);
    }
    idle.push_back(fd);
    QCoreApplication::processEvents();
  }
  const auto droppedCount = [&] {
    int count = 0;
    for (int fd : idle) count += dropped(fd) ? 1 : 0;
    return count;
  };
  // Only a handful stay held; the oldest make room for the newest.
  ASSERT_TRUE(spinUntil([&] { return droppedCount() >= 30; })) << droppedCount() << " of 40 dropped";
  EXPECT_LE(primary.heldConnections(), 10u);
  EXPECT_TRUE(dropped(idle.front())) << "the oldest goes first";

  // A launch arriving now still hands its files over at once.
  std::atomic<int> outcome{-1};
  std::thread launch([&] {
    SingleInstance second(path);
    outcome = static_cast<int>(second.claimOrForward({"/media/now.mp4"}));
  });
  ASSERT_TRUE(spinUntil([&] { return outcome.load() >= 0 && !opened.empty(); })) << outcome.load();
  launch.join();
  EXPECT_EQ(outcome.load(), static_cast<int>(SingleInstance::Outcome::forwarded));
  EXPECT_EQ(opened, (std::vector<QStringList>{{"/media/now.mp4"}}));

  // Those still held are dropped once they have sat idle too long, and none of them opened anything.
  EXPECT_TRUE(spinUntil([&] { return droppedCount() == 40; })) << droppedCount() << " of 40 dropped";
  EXPECT_TRUE(spinUntil([&] { return primary.heldConnections() == 0; })) << primary.heldConnections();
  EXPECT_EQ(opened.size(), 1u);

  // A request longer than any list of files is dropped unread.
  const int flood = connectRaw(path);
  ASSERT_GE(flood, 0);
  const std::string chunk(64 * 1024, 'y');
  std::size_t sent = 0;
  EXPECT_TRUE(spinUntil([&] {
    const ssize_t n = ::send(flood, chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) sent += static_cast<std::size_t>(n);
    return dropped(flood) || (n < 0 && errno != EAGAIN);
  })) << sent;
  EXPECT_LE(sent, 4u * 1024 * 1024) << "dropped long before the sender tired";
  EXPECT_EQ(opened.size(), 1u);
  for (int fd : idle) ::close(fd);
  ::close(flood);
}

// The single-instance socket's place without a runtime folder: a private folder of this user in
// the temp folder, and no socket at all where someone else made or linked that folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "Platform/Application/SingleInstance.h"
#include "Platform/BundleInfo.h"
#include "zqtest/TempDir.h"

using zq::platform::detail::SingleInstance;

namespace {

std::filesystem::path folderIn(const std::filesystem::path& base) {
  return base / (std::string(zq::platform::kBundleIdentifier) + "-" + std::to_string(::getuid()));
}

mode_t modeOf(const std::filesystem::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0;
}

TEST(SingleInstanceFolder, OnlyAPrivateFolderOfThisUserHoldsTheSocket) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path& folder, const std::filesystem::path& base)> prepare;
    bool accepted;
  };
  const Case cases[] = {
      {"missing: made private", [](auto&, auto&) {}, true},
      {"ours but open to others: narrowed", [](auto& folder, auto&) { ::mkdir(folder.c_str(), 0777); ::chmod(folder.c_str(), 0777); }, true},
      {"made by another user", [](auto& folder, auto&) {
         ::mkdir(folder.c_str(), 0700);
         ASSERT_EQ(::chown(folder.c_str(), ::getuid() + 4242, ::getgid()), 0) << "the tests run as root";
       }, false},
      {"a link to a folder of ours", [](auto& folder, auto& base) {
         std::filesystem::create_directory(base / "elsewhere");
         std::filesystem::create_directory_symlink(base / "elsewhere", folder);
       }, false},
      {"a plain file", [](auto& folder, auto&) { std::FILE* f = std::fopen(folder.c_str(), "w"); std::fclose(f); }, false},
  };
  for (const auto& c : cases) {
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


// Atomic file replacement with POSIX calls, and keeping unreadable files aside.
#include "Platform/Defaults/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace zq::platform::detail {

namespace {

std::string errnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::string timeStamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &local);
  return buffer;
}

}  // namespace

std::string writeFileAtomically(const std::filesystem::path& path, const std::string& contents) {
  const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return "cannot create " + folder.string() + ": " + ec.message();

  std::string pattern = path.string() + ".tmp-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);  // made with mode 0600
  if (fd < 0) return errnoText("cannot create a temp file beside " + path.string());
  const std::string temp(name.data());
  // Locked while it is written: a temp file nobody holds locked is what a killed write left.
  ::flock(fd, LOCK_EX);
  auto fail = [&](const std::string& what) {
    std::string message = errnoText(what);
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return message;
  };
  if (!writeAll(fd, contents.data(), contents.size())) return fail("cannot write " + temp);
  if (::fsync(fd) != 0) return fail("cannot sync " + temp);
  if (::close(fd) != 0) {
    std::string message = errnoText("cannot close " + temp);
    ::unlink(temp.c_str());
    return message;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    std::string message = errnoText("cannot rename over " + path.string());
    ::unlink(temp.c_str());
    return message;
  }
  // The rename itself is durable only once the folder is synced.
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return errnoText("cannot open folder " + folder.string());
  const bool synced = ::fsync(dirFd) == 0;
  std::string message = synced ? std::string() : errnoText("cannot sync folder " + folder.string());
  ::close(dirFd);
  return message;
}

ReadResult readWholeFile(const std::filesystem::path& path) {
  ReadResult result;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    result.status = errno == ENOENT ? ReadStatus::missing : ReadStatus::unreadable;
    result.error = errnoText("cannot open " + path.string());
    return result;
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      result.status = ReadStatus::unreadable;
      result.error = errnoText("cannot read " + path.string());
      result.contents.clear();
      ::close(fd);
      return result;
    }
    if (n == 0) break;
    result.contents.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  result.status = ReadStatus::ok;
  return result;
}

int removeStaleTemporaries(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
  const std::string prefix = path.filename().string() + ".tmp-";
  int removed = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    // A write in progress holds its lock; one that was cut off holds none.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(entry.path().c_str()) == 0) ++removed;
    ::close(fd);
  }
  return removed;
}

std::optional<std::filesystem::path> keptCopyOf(const std::filesystem::path& path, const std::string& contents) {
  const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
  const std::string prefix = path.filename().string() + ".broken-";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().filename().string().rfind(prefix, 0) != 0) continue;
    std::error_code sizeError;
    if (entry.file_size(sizeError) != contents.size() || sizeError) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (kept == contents) return entry.path();
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> setAside(const std::filesystem::path& path, const ReadResult& read) {
  // The same unreadable contents are kept once, however often they are found.
  if (read.status == ReadStatus::ok) {
    if (auto kept = keptCopyOf(path, read.contents)) return kept;
  }
  const std::string base = path.string() + ".broken-" + timeStamp();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::filesystem::path candidate = attempt == 0 ? base : base + "-" + std::to_string(attempt);
    if (read.status == ReadStatus::ok) {
      const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        return std::nullopt;
      }
      const bool ok = writeAll(fd, read.contents.data(), read.contents.size()) && ::fsync(fd) == 0;
      ::close(fd);
      if (!ok) {
        ::unlink(candidate.c_str());
        return std::nullopt;
      }
      return candidate;
    }
    // Unreadable: move the file itself, never over an existing one.
    if (::access(candidate.c_str(), F_OK) == 0) continue;
    if (::rename(path.c_str(), candidate.c_str()) != 0) return std::nullopt;
    return candidate;
  }
  return std::nullopt;
}

}  // namespace zq::platform::detail

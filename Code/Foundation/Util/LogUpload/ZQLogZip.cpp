// Listing the log folder and writing the archive with libzip. Each file is read through a
// descriptor opened without following links and copied into memory first, so a line appended
// while the archive is written neither breaks the archive nor lands half in it.
#include "Foundation/Util/LogUpload/ZQLogZip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "Foundation/Util/FileManager/ZQFileManager.h"
#include "Foundation/Util/Log/ZQLog.h"

namespace {

constexpr const char* TAG = "ZQLogUpload";

// The bytes of a regular file in malloc'ed memory, for libzip to own; null when unreadable.
void* readRegularFile(const std::string& path, size_t& size) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  size_t capacity = static_cast<size_t>(st.st_size) + 1;
  auto* buffer = static_cast<char*>(std::malloc(capacity));
  size = 0;
  while (buffer) {
    if (size == capacity) {
      auto* grown = static_cast<char*>(std::realloc(buffer, capacity * 2));
      if (!grown) {
        std::free(buffer);
        buffer = nullptr;
        break;
      }
      buffer = grown;
      capacity *= 2;
    }
    ssize_t got = ::read(fd, buffer + size, capacity - size);
    if (got < 0) {
      std::free(buffer);
      buffer = nullptr;
      break;
    }
    if (got == 0) break;
    size += static_cast<size_t>(got);
  }
  ::close(fd);
  return buffer;
}

}  // namespace

std::vector<std::string> ZQLogZip::logFiles(const std::string& directory) {
  std::vector<std::string> files;
  for (const auto& path : ZQFileManager::allFiles(std::vector<std::string>{directory}, std::nullopt, false, false,
                                                  std::nullopt)) {
    std::error_code error;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error))) files.push_back(path);
  }
  return files;
}

bool ZQLogZip::create(const std::string& zipPath, const std::vector<std::string>& files) {
  int error = 0;
  zip_t* archive = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
  if (!archive) {
    ZQLog::log(2, TAG, "cannot create zip " + zipPath + ", libzip error " + std::to_string(error));
    return false;
  }
  int added = 0;
  for (const auto& path : files) {
    size_t size = 0;
    void* bytes = readRegularFile(path, size);
    if (!bytes) {
      ZQLog::log(2, TAG, "left out unreadable log file " + path);
      continue;
    }
    zip_source_t* source = zip_source_buffer(archive, bytes, size, 1);
    if (!source) {
      std::free(bytes);
      continue;
    }
    std::string name = std::filesystem::path(path).filename().string();
    if (zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      // Two files of one name in different subfolders: the first one is kept.
      ZQLog::log(2, TAG, "left out log file " + path + ": " + zip_strerror(archive));
      zip_source_free(source);
      continue;
    }
    ++added;
  }
  if (added == 0) {
    zip_discard(archive);
    return false;
  }
  if (zip_close(archive) != 0) {
    ZQLog::log(2, TAG, std::string("cannot write zip: ") + zip_strerror(archive));
    zip_discard(archive);
    std::error_code ignored;
    std::filesystem::remove(zipPath, ignored);
    return false;
  }
  return true;
}

#include "hls/HlsCache.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "MD5.h"
#include "videocommon/MediaLog.h"

namespace {

// Makes one folder level private; an existing one must be a real folder of this user.
bool privateDir(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 0777) != 0700 && ::chmod(path.c_str(), 0700) != 0)
        return false;
    return true;
}

bool removeEntries(int dirFd)
{
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return false;
    }
    bool ok = true;
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    for (const std::string& name : names) {
        struct stat st {};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            const int child = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0 || !removeEntries(child)) {
                ok = false;
                continue;
            }
            ok = ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) == 0 && ok;
        } else {
            ok = ::unlinkat(dirFd, name.c_str(), 0) == 0 && ok;
        }
    }
    ::closedir(dir);
    return ok;
}

}  // namespace

bool HlsRemoveTree(const std::string& path)
{
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0)
        return true;
    if (!S_ISDIR(st.st_mode))
        return ::unlink(folder.c_str()) == 0;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || !removeEntries(fd))
        return false;
    return ::rmdir(folder.c_str()) == 0;
}

std::string HlsCacheDir::userRoot()
{
    std::string base;
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/')
            return {};
        base = std::string(home) + "/.cache";
        if (::mkdir(base.c_str(), 0700) != 0 && errno != EEXIST)
            return {};
    }
    const std::string app = base + "/orvane";
    const std::string root = app + "/hls";
    if (!privateDir(app) || !privateDir(root))
        return {};
    return root + "/";
}

void HlsCacheDir::sweepStale(const std::string& root)
{
    DIR* dir = ::opendir(root.c_str());
    if (!dir)
        return;
    std::vector<std::string> stale;
    while (dirent* entry = ::readdir(dir)) {
        // Folder names are <md5>-<pid>-<random>.
        const char* name = entry->d_name;
        const char* dash = std::strchr(name, '-');
        if (!dash || dash - name != 32)
            continue;
        const long pid = std::strtol(dash + 1, nullptr, 10);
        if (pid <= 0 || pid == ::getpid())
            continue;
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            stale.emplace_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : stale)
        HlsRemoveTree(root + name);
}

HlsCacheDir::~HlsCacheDir()
{
    if (m_dirFd >= 0)
        ::close(m_dirFd);
}

bool HlsCacheDir::create(const std::string& root, const std::string& playlistUrl)
{
    if (root.empty())
        return false;
    MD5 md5;
    md5.update(playlistUrl.data(), playlistUrl.size());
    std::string pattern = root + md5.toString() + "-" + std::to_string(::getpid()) + "-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return false;
    m_dirFd = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_dirFd < 0) {
        ::rmdir(pattern.c_str());
        return false;
    }
    m_path = pattern + "/";
    return true;
}

int HlsCacheDir::openForWrite(const std::string& name) const
{
    if (m_dirFd < 0 || name.empty() || name.find('/') != std::string::npos)
        return -1;
    return ::openat(m_dirFd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
}

int HlsCacheDir::openForRead(const std::string& name) const
{
    if (m_dirFd < 0 || name.empty() || name.find('/') != std::string::npos)
        return -1;
    return ::openat(m_dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
}

bool HlsCacheDir::exists(const std::string& name) const
{
    struct stat st {};
    return m_dirFd >= 0 && ::fstatat(m_dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

void HlsCacheDir::remove(const std::string& name) const
{
    if (m_dirFd >= 0 && !name.empty() && name.find('/') == std::string::npos)
        ::unlinkat(m_dirFd, name.c_str(), 0);
}

bool HlsCacheDir::writeAll(const std::string& name, const std::string& bytes) const
{
    const std::string temp = name + ".part";
    const int fd = openForWrite(temp);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            ::close(fd);
            remove(temp);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return ::renameat(m_dirFd, temp.c_str(), m_dirFd, name.c_str()) == 0;
}

void HlsCacheDir::removeAll()
{
    if (m_path.empty())
        return;
    if (m_dirFd >= 0) {
        ::close(m_dirFd);
        m_dirFd = -1;
    }
    if (!HlsRemoveTree(m_path))
        MediaLog("%s, cannot remove cache %s", "HlsCacheDir", m_path.c_str());
    m_path.clear();
}

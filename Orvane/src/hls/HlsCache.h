// The HLS cache on disk: one private folder per user under the XDG cache folder, one folder per playlist
// inside it, files only the user can read, and a clean-up that never follows a symbolic link.
#pragma once
#include <cstdint>
#include <string>

class HlsCacheDir {
public:
    // The per-user root: $XDG_CACHE_HOME (or ~/.cache) + "/orvane/hls", made with mode 0700 and checked to be
    // a real folder owned by this user. Empty when that cannot be had.
    static std::string userRoot();
    // Removes the folders of earlier runs whose process is gone.
    static void sweepStale(const std::string& root);

    HlsCacheDir() = default;
    ~HlsCacheDir();
    HlsCacheDir(const HlsCacheDir&) = delete;
    HlsCacheDir& operator=(const HlsCacheDir&) = delete;

    // Makes a fresh folder named after the playlist (its MD5), this process and a random part; false on failure.
    bool create(const std::string& root, const std::string& playlistUrl);
    const std::string& path() const { return m_path; }  // ends in "/"

    // Creates or truncates a file of the folder for writing, mode 0600, never through a symbolic link; -1 on
    // failure. `name` is a plain file name.
    int openForWrite(const std::string& name) const;
    int openForRead(const std::string& name) const;
    bool exists(const std::string& name) const;
    void remove(const std::string& name) const;
    // Writes a whole file under a temporary name and renames it into place.
    bool writeAll(const std::string& name, const std::string& bytes) const;
    // Removes the folder with everything in it.
    void removeAll();

private:
    std::string m_path;
    int m_dirFd = -1;
};

// Removes a folder's entries and then the folder; links are removed, never followed.
bool HlsRemoveTree(const std::string& path);

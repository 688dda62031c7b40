#pragma once
// Where the user's captures go: the folder from its setting (tilde expanded), a file name from the
// local time that never names a file already there, the check that a capture really was written,
// and opening the folder in the desktop's file manager.
#include <QDateTime>
#include <optional>
#include <string>

namespace ZQCaptureFiles {

// "~" or "~/..." with the given home in front; every other text is kept as it is.
std::string expandTilde(const std::string& path, const std::string& home);
// The same with the user's home folder.
std::string expandTilde(const std::string& path);

// The local time as "yyyy_MM_dd_HH_mm_ss".
std::string dateText(const QDateTime& time);

// The folder stored under the key, or the caches subfolder when the key is absent or empty;
// tilde expanded and created when missing (a failure is left to the writer to meet).
std::string folder(const std::string& defaultsKey, const std::string& cachesSubfolder);

// folder + "/" + prefix + date + extension, or with "_1", "_2", ... before the extension when
// a file of that name exists already (two captures within one second keep both files).
std::string freePath(const std::string& folder, const std::string& prefix, const std::string& date,
                     const std::string& extension);

// A capture counts as written when a regular file of at least one byte is there.
bool isWritten(const std::string& path);

// The folder the setting names, tilde expanded; none while the setting is absent.
std::optional<std::string> chosenFolder(const std::string& defaultsKey);
// Shows the folder the setting names in the file manager; nothing while the setting is absent.
void openChosenFolder(const std::string& defaultsKey);

}  // namespace ZQCaptureFiles

#pragma once
// Making the player the desktop's default for its video types: the shipped .desktop entry is
// installed into the user's applications folder, then xdg-mime is run with an argument list
// (never through a shell) for every video type the entry lists.
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

class ZQPreferenceDefaultHandler {
 public:
  ZQPreferenceDefaultHandler() = delete;

  static constexpr const char* kDesktopFileName = "org.quorvel.QuorvelPlayerForMac.desktop";

  struct Result {
    bool installed = false;    // the entry is in the applications folder
    std::optional<int> exitCode;  // xdg-mime's, when it ran to its end
  };

  // The shipped entry beside the executable, installed into $XDG_DATA_HOME/applications.
  static Result setAsDefaultApplication();
  static Result setAsDefaultApplication(const std::string& desktopSource, const std::string& dataHome);

  // $XDG_DATA_HOME when absolute, else ~/.local/share.
  static std::string dataHome();
  // "Resources/<entry>" beside the executable.
  static std::string desktopSourcePath();
  // The "MimeType=" list of a desktop entry's main group.
  static std::vector<std::string> mimeTypes(const std::string& desktopEntryText);
  // The entry with its Exec line pointing at the given program (unchanged when it is empty).
  static QByteArray withExecutable(const QByteArray& entry, const QString& executable);
  // The types the player becomes the default for: the video ones.
  static std::vector<std::string> defaultTypes(const std::vector<std::string>& mimeTypes);
};

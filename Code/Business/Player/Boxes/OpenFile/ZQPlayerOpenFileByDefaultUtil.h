#pragma once
// Makes the player the desktop's default for the movie types its desktop entry declares, without
// asking and without waiting: xdg-mime runs detached with an argument list (never a shell). Where
// xdg-mime or the entry is missing nothing happens beyond a log line.
#include <QString>
#include <QStringList>
#include <optional>
#include <string>

class ZQPlayerOpenFileByDefaultUtil {
 public:
  ZQPlayerOpenFileByDefaultUtil() = delete;

  static constexpr const char* kDesktopFileName = "org.quorvel.QuorvelPlayerForMac.desktop";

  // The entry beside the executable; true when xdg-mime was started.
  static bool setAsDefaultApplication();
  static bool setAsDefaultApplication(const std::string& desktopEntryPath);

  // The arguments given to xdg-mime for an entry's text; none when it declares no movie type.
  static std::optional<QStringList> arguments(const std::string& desktopEntryText);
};

#pragma once
// The online-version check and software update as the preferences reach them on the bus, under
// the global key "ZQUpdateServiceInterface"; the update service registers itself there.
class ZQUpdateServiceInterface {
 public:
  static constexpr const char* key = "ZQUpdateServiceInterface";
  virtual ~ZQUpdateServiceInterface() = default;

  // Records the running version and starts the online-version request in the background.
  virtual void checkUpdateIfNeeded() {}
  // A quiet check at launch; the user hears only when there is something new.
  virtual void checkForUpdatesInBackground() {}
  // The check the user asked for; the service shows its own window with the answer.
  virtual void checkForUpdates() {}
};

#pragma once
// The casting box of one player window, under "ZQPlayerDMSInterface/<window id>": how the playback
// facade, the renderer list and the other boxes reach it. One per window.
#include <memory>
#include <optional>
#include <string>

#include <QUrl>

namespace Corvex {
class AppleDLNAPlayer;
}
class ZQPlayerDMSView;

class ZQPlayerDMSInterface {
 public:
  static constexpr const char* key = "ZQPlayerDMSInterface";
  virtual ~ZQPlayerDMSInterface() = default;

  // Casts a local file to the chosen renderer.
  virtual void play(const std::string& path) = 0;
  virtual void stop(bool fail) = 0;
  // true pauses, false resumes on the renderer.
  virtual void pause(bool pause) = 0;
  virtual void notifyPauseChanged(bool pause) = 0;
  // The file URL of what is cast; none while nothing is.
  virtual std::optional<QUrl> castingURL() = 0;
  // Replaces the view's rows with the renderers the DLNA player knows.
  virtual void loadRenderers(ZQPlayerDMSView& view) = 0;
  // The renderer the window casts to from now on; the empty text clears it.
  virtual void updateActDMRUUID(const std::string& uuid) = 0;

  // For the facade while a renderer is chosen.
  virtual std::shared_ptr<Corvex::AppleDLNAPlayer> player() const = 0;
  virtual bool seeking() const = 0;
  virtual void setSeeking(bool seeking) = 0;
  virtual bool running() const = 0;
};

// The renderer a window casts to, under "ZQPlayerDMSEvent/<window id>"; the renderer box listens.
class ZQPlayerDMSEvent {
 public:
  static constexpr const char* key = "ZQPlayerDMSEvent";
  virtual ~ZQPlayerDMSEvent() = default;
  // The empty text: the window no longer casts.
  virtual void onActDMRUUIDChange(const std::string& uuid) = 0;
};

// What the renderer list view tells its delegate, the casting box.
class ZQPlayerDMSViewEvent {
 public:
  virtual ~ZQPlayerDMSViewEvent() = default;
  virtual void onConnect(bool isConnect, const std::string& name) = 0;
};

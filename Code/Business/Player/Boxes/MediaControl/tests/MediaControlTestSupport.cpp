// The media-key tests' window.
#include "MediaControlTestSupport.h"

MediaWindow::MediaWindow(bool playing) {
  controlTestApp();
  engine = window.addEngine();
  engine->running = true;
  engine->playing = playing;
  engine->url = QUrl::fromLocalFile("/media/clip.mp4");
  facade = window.make<ZQPlayerControlBox>();
  box = window.make<ZQPlayerMediaControlBox>();
  box->boxDidLoad();
}

std::vector<std::string> MediaWindow::pauseCalls() const {
  std::vector<std::string> calls;
  for (const auto& call : engine->engine->calls()) {
    if (call.rfind("pausePlay", 0) == 0) calls.push_back(call);
  }
  return calls;
}

#pragma once
// The buffering state of a torrent stream while the window waits for it: "Buffering 37 %" under the
// loading indicator, the share of the piece the stream's read waits on that has come. Main thread only.
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QTimer;
class QWidget;

class ZQPlayerBTBufferingNotice {
 public:
  // `layer`: the window's loading layer; `mediaURL`: what the window plays now; `percent`: how far a
  // waiting read of a torrent file has come, or nothing when none waits.
  using Percent = std::function<std::optional<int>(const std::string& hash, int32_t fileIndex)>;
  ZQPlayerBTBufferingNotice(std::function<QWidget*()> layer, std::function<QUrl()> mediaURL, Percent percent);
  ~ZQPlayerBTBufferingNotice();

  // A new medium: for a torrent stream, looks now and then until the window plays something else.
  void sourceDidChange();
  void stop();

  // "torrent://<hash>/<index>" read into its parts; nothing for any other address.
  static std::optional<std::pair<std::string, int32_t>> torrentFile(const QUrl& url);

 private:
  void look();
  void hide();

  std::function<QWidget*()> layer_;
  std::function<QUrl()> mediaURL_;
  Percent percent_;
  QPointer<QLabel> label_;
  std::unique_ptr<QTimer> timer_;
};

#pragma once
// The rows of the media-information window for what a player window plays: the inputs are
// gathered from the window's boxes, then a pure step turns them into the fixed order of file
// name; base title, type, duration, size, location; video title, encoding, fps, resolution;
// audio title, encoding, channels. Empty sections lose their title.
#include <QUrl>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Business/Services/FileInfo/ZQFileInfoModel.h"
#include "Corvex/CXTypes.h"

struct ZQFileInfoInputs {
  std::optional<QUrl> currentURL;
  std::int64_t duration = 0;  // ms
  bool hasEngineBox = false;
  std::optional<Corvex::CXVideoHeader> header;
  std::optional<Corvex::CXAudioTrack> audioTrack;
  // The torrent task's file name when the URL is a torrent stream of a known task.
  std::optional<std::string> torrentFileName;
};

class ZQFileInfoRows {
 public:
  ZQFileInfoRows() = delete;

  // Reads the inputs from the bus for the window id.
  static ZQFileInfoInputs gather(const std::string& windowId);
  // The rows; the location row gets locationClicked as its click.
  static ZQFileInfoRowList build(const ZQFileInfoInputs& inputs,
                                 std::function<void(const ZQFileInfoModelPtr&)> locationClicked = nullptr);

  // A file URL, or an address beginning with "torrent".
  static bool isLocal(const std::optional<QUrl>& url);
  // The name of the torrent task's file that "torrent://<hash>/<index>" streams, from the task list.
  static std::optional<std::string> torrentFileName(const QUrl& url);
};

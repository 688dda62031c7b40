// The extension table and the lists derived from it, built once and read-only afterwards.
#include "Foundation/Util/FileTypes/ZQSupportFileUtil.h"

#include <algorithm>
#include <cctype>

namespace {

using Table = std::map<ZQSupportFileUtil::TrackType, std::vector<std::string>>;

const Table& table() {
  // Entries are taken as they are: m4b/m4p are video, dat is audio, txt/utf are subtitles.
  static const Table built = {
      {ZQSupportFileUtil::TrackType::video,
       {"asf",  "avi",  "wm",   "wmv",  "wmp",   "ram",  "rm",   "rmvb", "mov",  "qt",   "f4v",
        "flv",  "hlv",  "swf",  "m1v",  "m2p",   "m2t",  "m2ts", "m2v",  "mpv2", "mpe",  "mpeg",
        "mpg",  "mp2v", "pss",  "pva",  "tp",    "ts",   "m4b",  "m4p",  "m4v",  "mp4",  "mpeg4",
        "ifo",  "vob",  "3g2",  "3gp",  "3gp2",  "3gpp", "amv",  "bik",  "csf",  "divx", "evo",
        "ivm",  "mkv",  "mod",  "vp6",  "264",   "h264", "vp7",  "webm", "iso"}},
      {ZQSupportFileUtil::TrackType::audio,
       {"wma", "ra", "dat", "m4a", "ape", "flac", "wav", "aac", "ac3", "midi", "mp2", "mp3", "ogg"}},
      {ZQSupportFileUtil::TrackType::sub,
       {"cdg", "idx", "srt", "sub", "utf",  "ass", "ssa", "aqt", "jss", "psb", "rt",   "sami", "smi",
        "txt", "smil", "stl", "usf", "dks", "pjs", "mpl2", "mks", "vtt", "tt",  "ttml", "dfxp", "scc"}},
      {ZQSupportFileUtil::TrackType::bt, {"torrent"}},
      {ZQSupportFileUtil::TrackType::image, {"png", "jpg", "jpeg", "gif", "bmp", "tiff", "psd"}},
  };
  return built;
}

const std::vector<std::string>& kind(ZQSupportFileUtil::TrackType type) { return table().at(type); }

}  // namespace

std::string ZQSupportFileUtil::rawValue(TrackType type) {
  switch (type) {
    case TrackType::audio: return "audio";
    case TrackType::video: return "video";
    case TrackType::sub: return "sub";
    case TrackType::secondSub: return "secondSub";
    case TrackType::bt: return "bt";
    case TrackType::image: return "image";
  }
  return {};
}

std::optional<ZQSupportFileUtil::TrackType> ZQSupportFileUtil::trackType(const std::string& rawValue) {
  for (auto type : {TrackType::audio, TrackType::video, TrackType::sub, TrackType::secondSub, TrackType::bt,
                    TrackType::image}) {
    if (ZQSupportFileUtil::rawValue(type) == rawValue) return type;
  }
  return std::nullopt;
}

const std::map<ZQSupportFileUtil::TrackType, std::vector<std::string>>& ZQSupportFileUtil::extensionTable() {
  return table();
}

const std::vector<std::string>& ZQSupportFileUtil::mediaExtensions() {
  static const std::vector<std::string> media = [] {
    auto all = kind(TrackType::video);
    const auto& audio = kind(TrackType::audio);
    all.insert(all.end(), audio.begin(), audio.end());
    return all;
  }();
  return media;
}

const std::vector<std::string>& ZQSupportFileUtil::videoExtensions() { return kind(TrackType::video); }
const std::vector<std::string>& ZQSupportFileUtil::audioExtensions() { return kind(TrackType::audio); }
const std::vector<std::string>& ZQSupportFileUtil::subtitleExtensions() { return kind(TrackType::sub); }
const std::vector<std::string>& ZQSupportFileUtil::torrentExtensions() { return kind(TrackType::bt); }
const std::vector<std::string>& ZQSupportFileUtil::imageExtensions() { return kind(TrackType::image); }

const std::vector<std::string>& ZQSupportFileUtil::streamExtensions() {
  static const std::vector<std::string> stream = {"m3u8"};
  return stream;
}

std::string ZQSupportFileUtil::extension(const std::string& name) {
  std::string component = name;
  while (!component.empty() && component.back() == '/') component.pop_back();
  if (auto slash = component.rfind('/'); slash != std::string::npos) component = component.substr(slash + 1);
  auto dot = component.rfind('.');
  if (dot == std::string::npos) return {};
  std::string ext = component.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

bool ZQSupportFileUtil::matches(const std::string& name, const std::vector<std::string>& list) {
  auto ext = extension(name);
  return std::find(list.begin(), list.end(), ext) != list.end();
}

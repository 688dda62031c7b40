#pragma once
// What the playlist's rows share: the playing colour, the text fonts, the duration text, the
// thumbnail request of an entry without a cover and the cover bytes made from an answer.
#include <QColor>
#include <QImage>
#include <memory>
#include <string>

#include "Business/Player/PlayList/Model/ZQPlayerPlayListItem.h"
#include "Corvex/CXTypes.h"

class ZQLabel;
class ZQPlayerBoxManager;

namespace ZQPlayerPlayListCellStyle {

inline constexpr const char* kPlayingColor = "#FF208EFF";
// Where in the medium the cover picture of an entry is taken.
inline constexpr int32_t kThumbnailMs = 60000;

QColor textColor(bool playing, bool missing = false);
// A local entry whose file is not there now (an unmounted drive): its row is drawn faded.
bool isMissing(const ZQPlayerPlayListItem& item);
// Not editable, clear background, system font 13, last line cut.
void styleEntryLabel(ZQLabel* label);
// The duration text of a length in ms, the remainder of the seconds dropped first.
std::string durationText(int64_t durationMs);
// The file path of an entry as the engine's thumbnail answers name it.
std::string filePath(const ZQPlayerPlayListItem& item);
// Asks every engine box of the window for a thumbnail of the entry, once it has no cover.
void requestThumbnailIfNeeded(const std::shared_ptr<ZQPlayerBoxManager>& manager, const ZQPlayerPlayListItem& item);
// The picture of an answer as the bytes kept in the entry; empty without a picture.
zq::platform::DefaultsBytes coverData(const Corvex::CXImagePtr& image);
QImage coverImage(const zq::platform::DefaultsBytes& data);
// Writes a thumbnail answer into the entry and saves the default list (not re-derived).
void storeThumbnail(ZQPlayerPlayListItem& item, int64_t duration, const Corvex::CXImagePtr& image);

}  // namespace ZQPlayerPlayListCellStyle

#pragma once
// The kind of a window's current source; fields hold them as optionals (none = no source, or
// not yet reported by the engine).
enum class ZQMediaType : int { File = 0, Vod = 1, Live = 2, DLNA = 3, Torrent = 4 };

enum class ZQMediaAVType : int { Video = 0, Audio = 1 };

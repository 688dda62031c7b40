// Pictures of decoded frames for files: the frame as RGBA at any size, PNG files, and the file
// names that capture files are written under.
#pragma once
#include <cstdint>
#include <string>

#include "Corvex/CXTypes.h"
#include "PictureAdjust.h"
#include "PictureColour.h"

namespace zq::md {
class IVideoFrameBuffer;
}

namespace Corvex {

// The frame's picture as RGBA at width x height (0, 0: its own size), converted as the screen
// does: the matrix, range, primaries and chroma siting of its tags (an untagged picture: BT.601
// below 720 lines, BT.709 from there, limited range). Empty when the frame's layout is unknown.
// hdrTransfer 1 (PQ) or 2 (HLG): the frame is tone-mapped to SDR as the screen does.
// colour, when given, receives the conversion used.
CXImage frameToRgba(zq::md::IVideoFrameBuffer* frame, int width = 0, int height = 0, int hdrTransfer = 0,
                    PictureColour* colour = nullptr);

// Writes an RGBA picture as PNG through a temporary file renamed into place; false on failure,
// and then no file is left.
bool writePng(const std::string& path, int width, int height, const uint8_t* rgba);

// "~" or "~/..." becomes the home folder.
std::string expandHome(const std::string& path);
// The path a new capture file takes: path itself when free, else "_1", "_2", ... before the
// extension. The name is claimed by creating an empty file, so two windows in the same second
// never get the same one. Empty when none can be created.
std::string claimCapturePath(const std::string& path);

// Writes the frame as shown (adjustments applied) as a PNG at the source's size; false when the
// file could not be written or is empty.
bool writeFramePng(zq::md::IVideoFrameBuffer* frame, const PictureAdjust& adjust, const std::string& path,
                   int hdrTransfer = 0);

}  // namespace Corvex

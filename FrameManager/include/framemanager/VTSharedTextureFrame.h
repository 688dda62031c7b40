// A video frame that carries a shared pixel buffer instead of pixels of its own.
#pragma once

#include "ZQPixelBuffer.h"
#include "framemanager/VideoFrame.h"

// The frame holds one reference on its pixel buffer until the next picture replaces it or the frame is
// deleted. A host reads the buffer's address from the 8 bytes that buffer() hands out, while it holds a
// reference on the frame, and retains the buffer itself if it keeps it longer.
class VTSharedTextureFrame : public VideoFrame {
public:
    SIU_INTERFACE_TABLE()

    VTSharedTextureFrame() = default;
    ~VTSharedTextureFrame() override;

    using VideoFrame::construct;
    // Stores the size and the pixel buffer (retained when not null); colour format VFC_HARDWARE.
    virtual bool construct(int width, int height, void* pixelBuffer, zq::md::HardwareOutputType type);

    // The address of the held ZQPixelBuffer*, 8 bytes.
    uint8_t* buffer(int* size) override;

    // Releases the held buffer and holds (retains) the new one.
    void updatePixelBuffer(ZQPixelBuffer* pixelBuffer);
    ZQPixelBuffer* pixelBuffer() const { return m_pixelBuffer; }

private:
    ZQPixelBuffer* m_pixelBuffer = nullptr;
};

using CoVTSharedTextureFrame = CoRecyclableObject<VTSharedTextureFrame>;

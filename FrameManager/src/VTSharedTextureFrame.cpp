// Video frame over a shared pixel buffer: holding, replacing and handing out the buffer.
#include "framemanager/VTSharedTextureFrame.h"

static_assert(sizeof(ZQPixelBuffer*) == 8, "hosts read the pixel buffer's address from 8 bytes");

const InterfaceEntry* VTSharedTextureFrame::_GetEntries()
{
    static const InterfaceEntry _aInterfaces[] = {
        {"IObject", 0, kInterfaceOffsetCast},
        {"IFrameBuffer", 0, kInterfaceOffsetCast},
        {"IRecyclableObject", siuBaseOffset<VTSharedTextureFrame, IRecyclableObject>(), kInterfaceOffsetCast},
        {"IVideoFrameBuffer", 0, kInterfaceOffsetCast},
        {"", 0, 0},
    };
    return _aInterfaces;
}

VTSharedTextureFrame::~VTSharedTextureFrame()
{
    zq_pixel_buffer_release(m_pixelBuffer);
    m_pixelBuffer = nullptr;
}

bool VTSharedTextureFrame::construct(int width, int height, void* pixelBuffer, zq::md::HardwareOutputType type)
{
    m_width = width;
    m_height = height;
    m_outputType = type;
    updatePixelBuffer(static_cast<ZQPixelBuffer*>(pixelBuffer));
    m_colorFormat = zq::md::VFC_HARDWARE;
    return true;
}

uint8_t* VTSharedTextureFrame::buffer(int* size)
{
    if (size)
        *size = static_cast<int>(sizeof(m_pixelBuffer));
    return reinterpret_cast<uint8_t*>(&m_pixelBuffer);
}

void VTSharedTextureFrame::updatePixelBuffer(ZQPixelBuffer* pixelBuffer)
{
    if (pixelBuffer == m_pixelBuffer)
        return;
    zq_pixel_buffer_retain(pixelBuffer);
    zq_pixel_buffer_release(m_pixelBuffer);
    m_pixelBuffer = pixelBuffer;
}

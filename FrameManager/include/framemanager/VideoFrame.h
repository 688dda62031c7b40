// A decoded picture in main memory, pooled through the object model.
#pragma once
#include <atomic>
#include <cstdint>

#include "framemanager/Frame.h"
#include "siu/CoObject.h"

// Input of the second SEI setter: one user-data-unregistered message.
struct UserUnregisteredSEIItem2 {
    const uint8_t* uuid;  // 16 bytes
    int32_t size;
    const uint8_t* payload;
};

// Video frames alive in this process.
extern std::atomic<int32_t> g_videoFrameCount;

// Frame flag bits.
constexpr int kFrameFlagInterlaced = 0x1;
constexpr int kFrameFlagTopFieldFirst = 0x2;

class VideoFrame : public Frame<zq::md::IVideoFrameBuffer>, public IRecyclableObject {
public:
    SIU_INTERFACE_TABLE()

    // Both bases are IObjects: reference calls on a VideoFrame* go through the primary one.
    zq::md::IVideoFrameBuffer* primary() { return this; }

    VideoFrame();
    ~VideoFrame() override;

    // IVideoFrameBuffer
    int width() override { return m_width; }
    int height() override { return m_height; }
    zq::md::HardwareOutputType type() override { return static_cast<zq::md::HardwareOutputType>(m_outputType); }
    zq::md::VideoFrameColorFormat colorFormat() override
    {
        return static_cast<zq::md::VideoFrameColorFormat>(m_colorFormat);
    }
    zq::md::UserUnregisteredSEI* getUserUnregisteredSEI() override { return m_sei; }
    void* hardwareFrameDesc(int* size) override;
    int pitch() override { return m_pitch; }
    int bitsPerChannel() override { return m_bitsPerChannel; }
    void rotate(int degrees) override;
    const zq::md::HDRMetaData* getHDRMetadata() override { return &m_hdr; }
    int flags() override { return m_flags; }

    // Own operations, in slot order after the destructor.
    virtual bool isShared() { return false; }
    virtual void getName(char* out) {}
    virtual bool initFrame() { return true; }
    virtual bool reInitFrame() { return true; }
    // owner and name matter only to shared-memory frames.
    virtual bool construct(int width, int height, bool owner, const char* name);

    void setOutputType(zq::md::HardwareOutputType type) { m_outputType = type; }
    void setColorFormat(zq::md::VideoFrameColorFormat format) { m_colorFormat = format; }
    void setSize(int width, int height)
    {
        m_width = width;
        m_height = height;
    }
    void setPitch(int pitch) { m_pitch = pitch; }
    void setBitsPerChannel(int bits) { m_bitsPerChannel = bits; }
    void setPts(int64_t pts) { m_pts = pts; }

    // Copies a 32-bit picture whose rows are srcPitch bytes apart.
    void update(const void* src, int srcPitch, int rows);
    void appendBuffer(const uint8_t* data, int len);
    void resetPosition() { m_writePos = 0; }

    void setRpcFrame(int64_t id) { m_rpcFrame = id; }
    int64_t getRpcFrame() const { return m_rpcFrame; }

    void setUserUnregisteredSEI(const zq::md::UserUnregisteredSEI* block);
    void setUserUnregisteredSEI(const UserUnregisteredSEIItem2* items, int count);
    void setHardwareFrameDesc(const void* desc, int size);
    void setHDRMetadata(const zq::md::HDRMetaData& hdr) { m_hdr = hdr; }
    void setInterlaced(bool interlaced, bool topFieldFirst);

    // The frame behind the IObject pointer that queryInterface("IObject") hands out.
    static VideoFrame* fromObject(IObject* object)
    {
        return static_cast<VideoFrame*>(static_cast<zq::md::IVideoFrameBuffer*>(
            static_cast<zq::md::IFrameBuffer*>(object)));
    }

protected:
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_outputType = 0;
    int32_t m_colorFormat = 0;
    int32_t m_writePos = 0;
    int64_t m_rpcFrame = 0;
    zq::md::UserUnregisteredSEI* m_sei = nullptr;
    void* m_hwDesc = nullptr;
    int32_t m_hwDescSize = 0;
    int32_t m_pitch = 0;
    int32_t m_bitsPerChannel = 8;
    zq::md::HDRMetaData m_hdr{};
};

using CoVideoFrame = CoRecyclableObject<VideoFrame>;

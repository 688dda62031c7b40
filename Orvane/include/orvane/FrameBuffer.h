// Frame interfaces, side records of video frames and the name-value list of getMetaData.
#pragma once
#include <cstdint>

#include "orvane/IObject.h"

namespace zq::md {

enum HardwareOutputType : int32_t {
    HOT_CPU_FRAME = 0,
    HOT_NATIVE_TEXTURE = 1,
    HOT_PIXEL_BUFFER = 2,
    HOT_CALLER_BUFFER = 3,
};

enum VideoFrameColorFormat : int32_t {
    VFC_YUV420P = 0,
    VFC_HARDWARE = 1,
    VFC_RGB32 = 2,
    VFC_YUV422P = 3,
    VFC_YUV444P = 4,
};

enum AudioSampleFormat : int32_t {
    ASF_U8 = 0,
    ASF_S16 = 1,
    ASF_S32 = 2,
    ASF_S64 = 3,
    ASF_FLOAT = 4,
    ASF_DOUBLE = 5,
    ASF_AC3 = 7,
    ASF_EAC3 = 8,
    ASF_TRUEHD = 9,
    ASF_DTS_HD = 10,
    ASF_DTS = 11,
};

// One contiguous block: header, then `count` messages of
// (16-byte UUID, int32 payload size n, n payload bytes, 1 spare byte), then 21 spare bytes.
struct UserUnregisteredSEI {
    int32_t totalSize;
    int32_t count;
};

#pragma pack(push, 1)
struct HDRMetaData {
    uint8_t hasMasteringDisplay;
    uint8_t hasLuminance;
    float displayPrimaries[4];  // red x, red y, green x, green y
    float bluePrimaryAndWhitePoint[4];  // blue x, blue y, white x, white y
    float minLuminance;
    float maxLuminance;
    int16_t maxCLL;
    int16_t maxFALL;
};
#pragma pack(pop)
static_assert(sizeof(HDRMetaData) == 46);

class IFrameBuffer : public IObject {
public:
    virtual uint8_t* buffer(int* size) = 0;
    virtual int64_t pts() = 0;
    virtual void setReadPos(int pos) = 0;
    virtual int getReadPos() = 0;

protected:
    ~IFrameBuffer() = default;
};

class IVideoFrameBuffer : public IFrameBuffer {
public:
    virtual int width() = 0;
    virtual int height() = 0;
    virtual HardwareOutputType type() = 0;
    virtual VideoFrameColorFormat colorFormat() = 0;
    virtual UserUnregisteredSEI* getUserUnregisteredSEI() = 0;
    virtual void* hardwareFrameDesc(int* size) = 0;
    virtual int pitch() = 0;
    virtual int bitsPerChannel() = 0;
    virtual void rotate(int degrees) = 0;
    virtual const HDRMetaData* getHDRMetadata() = 0;
    virtual int flags() = 0;

protected:
    ~IVideoFrameBuffer() = default;
};

class IAudioFrameBuffer : public IFrameBuffer {
public:
    virtual int sampleRate() = 0;
    virtual int channel() = 0;
    virtual int frameSize() = 0;
    virtual int channelLayout() = 0;
    virtual int sampleFmt() = 0;
    virtual int flags() = 0;

protected:
    ~IAudioFrameBuffer() = default;
};

class ISharedObject : public IObject {
public:
    // Copies the shared-memory block name (below 256 bytes) into out; untouched when there is none.
    virtual void getName(char* out) = 0;

protected:
    ~ISharedObject() = default;
};

class INameValuePair {
public:
    virtual const char* key() = 0;
    virtual const char* value() = 0;

protected:
    ~INameValuePair() = default;
};

class INameValuePairList {
public:
    virtual int numPairs() = 0;
    virtual INameValuePair* getAt(int index) = 0;
    virtual void release() = 0;

protected:
    ~INameValuePairList() = default;
};

}  // namespace zq::md

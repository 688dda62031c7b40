// The decoder interface every decoder module hands out, in slot order.
#pragma once
#include <cstdint>

#include "orvane/FrameBuffer.h"
#include "orvane/OrvaneEvents.h"
#include "orvane/OrvaneOptions.h"

namespace zq::md {

// Bit set of setDecodeEnable.
enum DecodingFlags : int32_t {
    DECODE_NONE = 0,
    DECODE_VIDEO = 1,
    DECODE_AUDIO = 2,
    DECODE_ALL = 3,
};

// Bit set of setPreferedOperation / isPreferredOperation.
enum PreferredOperations : int32_t {
    PREFER_USER_UNREGISTERED_SEI = 1,
    PREFER_AUDIO_CLOCK_EVENT = 2,
    PREFER_HIGH_BIT_DEPTH = 4,
};

// Non-zero: the decoder runs inside the decoder service and publishes frames in shared memory.
enum ServiceContext : int32_t {
    SERVICE_LOCAL = 0,
    SERVICE_LOCAL_SERVER = 1,
};

enum OrvaneType : int32_t {
    ORVANE_TYPE_FFMPEG = 0,
};

using OrvaneCallback = void (*)(OrvaneEvent event, void* data, int size, void* user);

class IMediaPluginManager {
public:
    virtual bool loadPlugin(const wchar_t* path) = 0;
    virtual bool unLoadPlugin(const wchar_t* path) = 0;

protected:
    ~IMediaPluginManager() = default;
};

class IOrvaneEx {
public:
    virtual bool open(const char* url, OrvaneCallback callback, void* user) = 0;          // 0
    virtual IFrameBuffer* getFrameBuffer(bool video) = 0;                                 // 1
    virtual IFrameBuffer* popFrameBuffer(bool video) = 0;                                 // 2
    virtual void release() = 0;                                                           // 3
    virtual void setHardwareDecode(bool on) = 0;                                          // 4
    virtual INameValuePairList* getMetaData() = 0;                                        // 5
    virtual void setHardwareOutputType(HardwareOutputType type) = 0;                      // 6
    virtual void setDecodeEnable(DecodingFlags flags) = 0;                                // 7
    virtual void setVideoFrameColorFormat(VideoFrameColorFormat format) = 0;              // 8
    virtual IFrameBuffer* getNextBuffer(IFrameBuffer* frame) = 0;                         // 9
    virtual void seek(int64_t ms) = 0;                                                    // 10
    virtual void setMaxBufferingTime(int ms) = 0;                                         // 11
    virtual void setAudioSpeed(float speed) = 0;                                          // 12
    virtual void setServiceContext(ServiceContext context) = 0;                           // 13
    virtual void setVolumn(int volume) = 0;                                               // 14
    virtual void cleanCachedFrames() = 0;                                                 // 15
    virtual void removeCallback() = 0;                                                    // 16
    virtual void setPreferedOperation(PreferredOperations op, bool on) = 0;               // 17
    virtual bool isPreferredOperation(PreferredOperations op) = 0;                        // 18
    virtual bool setOption(OrvaneOptions option, void* data, int size) = 0;               // 19
    virtual int getType() = 0;                                                            // 20
    virtual IMediaPluginManager* getPluginManager() = 0;                                  // 21
    virtual void dispatchEvent(const char* name, void* data, int size) = 0;               // 22
    virtual void setUserPointer(const char* key, void* value) = 0;                        // 23
    virtual void* getUserPointer(const char* key) = 0;                                    // 24

protected:
    ~IOrvaneEx() = default;
};

}  // namespace zq::md

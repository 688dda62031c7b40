// A video frame whose pixels live in a named shared-memory block (published to another process).
#pragma once
#include <atomic>
#include <string>

#include "framemanager/VideoFrame.h"

class SharedMemory;

class SharedMemmoryVideoFrame : public VideoFrame, public zq::md::ISharedObject {
public:
    SIU_INTERFACE_TABLE()

    SharedMemmoryVideoFrame() = default;
    ~SharedMemmoryVideoFrame() override;

    bool isShared() override { return true; }
    void getName(char* out) override;
    // Owner side: creates "SVF_PROCESS_<pid>_IDX_<n>"; reader side: opens the name given to construct.
    bool initFrame() override;
    // Reader side: maps the block again after the creator replaced it.
    bool reInitFrame() override;
    bool construct(int width, int height, bool owner, const char* name) override;

    // Last block index handed out in this process; the first block gets 1.
    static std::atomic<int32_t> s_indexAllocator;

protected:
    SharedMemory* m_memory = nullptr;
    bool m_owner = false;
    std::string m_name;
};

using CoSharedMemmoryVideoFrame = CoRecyclableObject<SharedMemmoryVideoFrame>;

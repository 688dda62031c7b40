// Shared-memory video frame: the owner creates the pixel block, the reader maps it by name.
#include "framemanager/SharedMemmoryVideoFrame.h"

#include <unistd.h>

#include <cstdio>

#include "sharedmemory/SharedMemory.h"

std::atomic<int32_t> SharedMemmoryVideoFrame::s_indexAllocator{0};

const InterfaceEntry* SharedMemmoryVideoFrame::_GetEntries()
{
    static const InterfaceEntry _aInterfaces[] = {
        {"IObject", 0, kInterfaceOffsetCast},
        {"IFrameBuffer", 0, kInterfaceOffsetCast},
        {"IRecyclableObject", siuBaseOffset<SharedMemmoryVideoFrame, IRecyclableObject>(), kInterfaceOffsetCast},
        {"IVideoFrameBuffer", 0, kInterfaceOffsetCast},
        {"ISharedObject", siuBaseOffset<SharedMemmoryVideoFrame, zq::md::ISharedObject>(), kInterfaceOffsetCast},
        {"", 0, 0},
    };
    return _aInterfaces;
}

SharedMemmoryVideoFrame::~SharedMemmoryVideoFrame()
{
    // The pixels are the mapping, not an array of ours.
    m_buffer = nullptr;
    delete m_memory;
}

void SharedMemmoryVideoFrame::getName(char* out)
{
    if (m_memory && out)
        m_memory->getName(out);
}

bool SharedMemmoryVideoFrame::construct(int width, int height, bool owner, const char* name)
{
    m_width = width;
    m_height = height;
    m_owner = owner;
    if (name)
        m_name = name;
    return true;
}

bool SharedMemmoryVideoFrame::initFrame()
{
    m_buffer = nullptr;
    delete m_memory;
    m_memory = new SharedMemory();
    const int64_t size = static_cast<int64_t>(m_width) * m_height * 4;
    if (m_width <= 0 || m_height <= 0 || size > INT32_MAX) {
        m_bufferSize = 0;
        return false;
    }
    m_bufferSize = static_cast<int32_t>(size);
    bool opened;
    if (m_owner) {
        char name[256];
        std::snprintf(name, sizeof(name), "SVF_PROCESS_%d_IDX_%d", static_cast<int>(getpid()),
                      static_cast<int>(++s_indexAllocator));
        m_name = name;
        opened = m_memory->open(name, true, m_bufferSize);
    } else {
        opened = m_memory->open(m_name.c_str(), false, 0);
        // The reader sees only what the block holds.
        if (opened && m_memory->size() < m_bufferSize)
            m_bufferSize = m_memory->size();
    }
    if (!opened || !m_memory->bufferAddress())
        return false;
    m_buffer = static_cast<uint8_t*>(m_memory->bufferAddress());
    return true;
}

bool SharedMemmoryVideoFrame::reInitFrame()
{
    if (m_owner)
        return true;
    if (!m_memory)
        return false;
    char name[256] = {};
    m_memory->getName(name);
    m_buffer = nullptr;
    m_memory->close();
    if (!m_memory->open(name, false, 0) || !m_memory->bufferAddress())
        return false;
    m_buffer = static_cast<uint8_t*>(m_memory->bufferAddress());
    if (m_memory->size() < m_bufferSize)
        m_bufferSize = m_memory->size();
    return true;
}

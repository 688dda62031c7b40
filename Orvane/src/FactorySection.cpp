// The factory section of libOrvane: g_siu_start, one pointer per class, g_siu_end, in one block.
#include <cstdint>

#include "framemanager/FrameFactories.h"

#include <cstddef>

constexpr int kFactorySlots = 4;

struct OrvaneFactorySection {
    intptr_t start;
    const SiuFactory* factories[kFactorySlots];
    intptr_t end;
};

// One object keeps the markers and the pointers adjacent whatever the linker does with sections.
// A null slot would be a gap that lookups skip.
extern "C" __attribute__((used, aligned(8))) const OrvaneFactorySection orvane_siu_section = {
    0,
    {&g_siu_factory_VideoFrame, &g_siu_factory_SharedMemmoryVideoFrame, &g_siu_factory_AudioFrame,
     &g_siu_factory_VTSharedTextureFrame},
    0,
};

// g_siu_end below is the word at byte 40.
static_assert(offsetof(OrvaneFactorySection, end) == 40);

// The markers are names for the first and the last word of that object.
asm(".globl g_siu_start\n"
    ".type g_siu_start, @object\n"
    ".size g_siu_start, 8\n"
    ".set g_siu_start, orvane_siu_section\n"
    ".globl g_siu_end\n"
    ".type g_siu_end, @object\n"
    ".size g_siu_end, 8\n"
    ".set g_siu_end, orvane_siu_section + 40\n");

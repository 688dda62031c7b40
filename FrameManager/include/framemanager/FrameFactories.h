// Factory records of the frame classes, listed in a library's factory section.
#pragma once
#include "orvane/IObject.h"

extern const SiuFactory g_siu_factory_VideoFrame;
extern const SiuFactory g_siu_factory_SharedMemmoryVideoFrame;
extern const SiuFactory g_siu_factory_AudioFrame;
extern const SiuFactory g_siu_factory_VTSharedTextureFrame;

// Factory records of the frame classes (constant-initialised, so ready before any call).
#include "framemanager/FrameFactories.h"

#include "framemanager/AudioFrame.h"
#include "framemanager/SharedMemmoryVideoFrame.h"
#include "framemanager/VTSharedTextureFrame.h"
#include "framemanager/VideoFrame.h"

const SiuFactory g_siu_factory_VideoFrame = {"VideoFrame", &CoVideoFrame::createObject};
const SiuFactory g_siu_factory_SharedMemmoryVideoFrame = {"SharedMemmoryVideoFrame",
                                                          &CoSharedMemmoryVideoFrame::createObject};
const SiuFactory g_siu_factory_AudioFrame = {"AudioFrame", &CoAudioFrame::createObject};
const SiuFactory g_siu_factory_VTSharedTextureFrame = {"VTSharedTextureFrame", &CoVTSharedTextureFrame::createObject};

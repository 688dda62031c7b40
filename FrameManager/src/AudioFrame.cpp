// Interface table of the audio frame.
#include "framemanager/AudioFrame.h"

const InterfaceEntry* AudioFrame::_GetEntries()
{
    static const InterfaceEntry _aInterfaces[] = {
        {"IObject", 0, kInterfaceOffsetCast},
        {"IFrameBuffer", 0, kInterfaceOffsetCast},
        {"IAudioFrameBuffer", 0, kInterfaceOffsetCast},
        {"", 0, 0},
    };
    return _aInterfaces;
}

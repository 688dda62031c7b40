// The engine's side of CXSoundTap: the audio output passes each device buffer here.
#pragma once
#include "Corvex/CXSoundTap.h"

namespace Corvex {

void passToSoundTap(const CXSoundBuffer& buffer);

}  // namespace Corvex

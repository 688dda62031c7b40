// Makes AppleCorvex::startDMR announce a real media renderer (CXDMRDevice) on the process's
// UPnP stack. The application calls it once at start.
#pragma once

namespace Corvex {

void installDLNARenderer();

}  // namespace Corvex

// The SOAP arguments DLNA peers send us: the renderer's Seek unit and target, SetVolume's level and
// SetAVTransportURI's address, and the control point's reading of a renderer's transport state and
// times. The first byte picks the action, the rest are its argument texts apart by NUL bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Corvex/AppleDLNAPlayer.h"
#include "Corvex/CXDMRDevice.h"

using Corvex::AppleDLNAPlayer;
using Corvex::CXDMRDevice;

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

bool startsWithNoCase(const std::string& text, const char* prefix)
{
    for (size_t i = 0; prefix[i]; ++i)
        if (i >= text.size() || (text[i] | 0x20) != prefix[i])
            return false;
    return true;
}

// A time the renderer reports reads back as the same time.
void checkTime(int64_t ms)
{
    check(ms >= 0);
    // Times beyond a dozen hour digits are no position any medium has; they need not round-trip.
    if (ms < 3'600'000'000'000'000LL)
        check(AppleDLNAPlayer::parseUPnPTime(AppleDLNAPlayer::formatUPnPTime(ms)) == ms);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::vector<std::string> args(1);
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back().push_back(static_cast<char>(data[i]));
    }
    args.resize(std::max<size_t>(args.size(), 2));
    switch (data[0] % 5) {
    case 0: {  // Seek
        const CXDMRDevice::SeekTarget seek = CXDMRDevice::parseSeekTarget(args[0], args[1]);
        const bool mode = args[0] == "REL_TIME" || args[0] == "ABS_TIME";
        if (!mode)
            check(seek.error == 710);
        check(seek.error == 0 || seek.error == 710 || seek.error == 711);
        if (seek.error == 0)
            checkTime(seek.ms);
        break;
    }
    case 1: {  // SetVolume
        const auto volume = CXDMRDevice::parseDesiredVolume(args[0]);
        if (volume)
            check(*volume >= 0 && *volume <= 100);
        break;
    }
    case 2: {  // SetAVTransportURI, from a controller on this machine or another one
        std::string why;
        const bool local = CXDMRDevice::acceptableURI(args[0], true, &why);
        const bool remote = CXDMRDevice::acceptableURI(args[0], false, &why);
        check(!remote || local);
        if (local)
            check(startsWithNoCase(args[0], "http://") || startsWithNoCase(args[0], "https://"));
        else
            check(!why.empty());
        break;
    }
    case 3: {  // GetTransportInfo's CurrentTransportState
        for (int32_t previous : {AppleDLNAPlayer::kPlaying, AppleDLNAPlayer::kPaused, AppleDLNAPlayer::kStopped}) {
            const int32_t status = AppleDLNAPlayer::statusFromTransportState(args[0], previous);
            check(status == AppleDLNAPlayer::kPlaying || status == AppleDLNAPlayer::kPaused ||
                  status == AppleDLNAPlayer::kStopped);
        }
        break;
    }
    default:  // GetPositionInfo's RelTime and TrackDuration, GetMediaInfo's MediaDuration
        for (const std::string& text : args)
            checkTime(AppleDLNAPlayer::parseUPnPTime(text));
        break;
    }
    return 0;
}

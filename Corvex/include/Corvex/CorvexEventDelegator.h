// The engine's callbacks. Every method is optional: the bodies are empty, a handler overrides
// what it answers. Playback callbacks arrive on the host's main thread (see CXMainQueue.h);
// the three renderer callbacks (OnDMRPlay, OnDMRStop, OnDMRStatus) may arrive on any thread.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Corvex/CXTypes.h"

namespace Corvex {

class CorvexEventDelegator {
public:
    virtual ~CorvexEventDelegator() = default;

    // The stream header of a video source; nullopt when the source turned out to have none.
    virtual void onVideoHeader(const std::optional<CXVideoHeader>& header) {}
    virtual void onPlayingProgress(int64_t ms) {}
    virtual void onPlayingEnded() {}
    virtual void onPlayFailed() {}
    virtual void onOnlyAudioMode() {}
    // The encoded picture (cover art) a stream of the source carries, once per source, while it opens.
    virtual void onAttachedPicture(const std::vector<uint8_t>& picture) {}
    // The source's video stream gave no picture while its sound played a while; once per source.
    virtual void onVideoUndecodable() {}
    virtual void onHDRSupport() {}
    virtual void onAudioTracks(const std::vector<CXAudioTrack>& tracks, int32_t defaultStream) {}
    virtual void onAudioTrackSelected(const CXAudioTrack& track) {}
    virtual void didDownloadSubtitle(const std::string& mediaPath, const std::vector<std::string>& subtiles) {}
    virtual void onLoadSubtitle(bool success, const std::string& filepath, const std::string& title) {}
    virtual void didTokenPicture() {}
    virtual void onPluginEvent(const std::string& event, const std::string& eventData) {}
    virtual void didRequestPlaylistThumbnail(const std::string& path, int64_t duration, const CXImagePtr& image) {}
    virtual void didRequestVideoThumbnail(const CXImagePtr& image, int32_t bizType) {}
    virtual void OnDMRPlay(const std::string& uri) {}
    virtual void OnDMRStop() {}
    virtual void OnDMRStatus(int64_t status) {}
    virtual void onBuffering() {}
    virtual void onBuffered() {}
    // A seek the source refused or could not do: playback goes on from positionMs, where it was.
    virtual void onSeekFailed(int64_t positionMs) {}
};

}  // namespace Corvex

// The DLNA control point of one player window: discovers the media renderers on every network
// interface, casts a local file to the chosen one through a one-file HTTP server, controls it and
// reports what it does. Every operation may be called from any thread but the stack's own; the
// status, position and duration are read from a cache that the player refreshes by itself, so a
// query never waits for the network.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Corvex {

class DMRInfo {
public:
    std::optional<std::string> dmrName;  // the renderer's friendly name
    std::optional<std::string> dmrUUID;  // its UDN without the "uuid:" prefix
};

class AppleDLNAEventDelegator {
public:
    virtual ~AppleDLNAEventDelegator() = default;
    // On the stack's thread.
    virtual void onDMRAdded(std::shared_ptr<DMRInfo> info) {}
    virtual void onDMRRemoved(std::shared_ptr<DMRInfo> info) {}
};

// How often the cache is refreshed and how long a SOAP call may take; tests shorten them.
struct DLNAPlayerSettings {
    int statusPollMs = 500;
    int soapTimeoutMs = 3000;
};

class AppleDLNAPlayer : public std::enable_shared_from_this<AppleDLNAPlayer> {
public:
    // Values of playStatus().
    enum Status : int32_t { kPlaying = 0, kPaused = 1, kStopped = 2, kNone = -1 };

    AppleDLNAPlayer();
    virtual ~AppleDLNAPlayer();
    AppleDLNAPlayer(const AppleDLNAPlayer&) = delete;
    AppleDLNAPlayer& operator=(const AppleDLNAPlayer&) = delete;

    void setSettings(const DLNAPlayerSettings& settings);  // before startDLNA
    void setEventHandler(std::weak_ptr<AppleDLNAEventDelegator> handler);
    // Starts discovery; a renderer whose UUID is ignoredDMRUUID or begins with it is never reported. Once.
    void startDLNA(const std::string& clientUUID, const std::string& ignoredDMRUUID);
    // Whether discovery's first search has had the time renderers take to answer it; false
    // before startDLNA and until an interface has been searched.
    bool firstSearchEnded() const;
    // Ends discovery and control; the file server stops. Later calls do nothing.
    void stopDLNA();

    // The renderers known now, in the order they appeared; none when there are none.
    std::optional<std::vector<std::shared_ptr<DMRInfo>>> getAllDMRInfo();
    // The empty text clears the choice.
    void setActDMRUUID(const std::string& uuid);
    std::optional<std::string> actDMRUUID();

    // Publishes the file under a new token and has the chosen renderer play it.
    void startPlay(const std::string& absolutePath);
    // The renderer stops and the file's token is revoked; the renderer stays chosen.
    void stopPlay();
    void pausePlay(bool pause);
    int32_t playStatus();
    int64_t getVideoNowTime();
    // The renderer's track duration, else its media duration, else the local file's; ms.
    int64_t getVideoTimeLength();
    void seek(int64_t ms);
    // 0 to 200; the renderer's volume is half of it.
    void setVolume(int32_t volume);

    // The URL the renderer was last given; empty after stopPlay. For diagnostics and tests.
    std::string castURL();

    // The SOAP mapping, apart for the tests.
    static int32_t statusFromTransportState(const std::string& state, int32_t previous);
    // "H:MM:SS", "H:MM:SS.mmm" or "H:MM:SS.F0/F1"; 0 for what is not a time.
    static int64_t parseUPnPTime(const std::string& text);
    static std::string formatUPnPTime(int64_t ms);
    static uint32_t renderVolume(int32_t volume);
    static std::string mimeTypeForPath(const std::string& path);
    static std::string didlForItem(const std::string& title, const std::string& url, const std::string& mimeType);
    // Text for an XML document, any bytes in: markup escaped, what XML cannot carry replaced or left out.
    static std::string escapeXml(const std::string& text);
    // The medium's duration read from the file, ms; 0 when unknown.
    static int64_t localDuration(const std::string& path);

    struct Impl;

private:
    std::shared_ptr<Impl> m_impl;
};

}  // namespace Corvex

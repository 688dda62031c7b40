// The media renderer device: a UPnP MediaRenderer root device with AVTransport,
// RenderingControl and ConnectionManager on every network interface of a UPnP stack. It turns
// a controller's actions into calls on its delegate, answers state and position from it and
// sends LastChange events. Only http and https media are taken; control comes only from peers on
// the interface's own subnet.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Corvex {

class CXUPnPStack;

class CXDMRDevice {
public:
    // Called on the UPnP loop thread; the delegate moves work elsewhere as it needs.
    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void play(const std::string& uri) = 0;  // a new medium
        virtual void resume() = 0;
        virtual void pause() = 0;
        virtual void stop() = 0;
        virtual void seek(int64_t ms) = 0;
        virtual void setVolume(int32_t volume) = 0;  // 0 to 100
        virtual int32_t volume() = 0;                // 0 to 100
        virtual int64_t positionMs() = 0;
        virtual int64_t durationMs() = 0;
    };

    // Restarts that follow each other within this time are taken as one.
    static constexpr int kRestartDelayMs = 300;

    explicit CXDMRDevice(std::shared_ptr<CXUPnPStack> stack);
    // Says byebye and removes its description files.
    ~CXDMRDevice();
    CXDMRDevice(const CXDMRDevice&) = delete;
    CXDMRDevice& operator=(const CXDMRDevice&) = delete;

    // Announces the device (after the restart delay); a later start replaces name and delegate.
    void start(const std::string& name, const std::string& uuid, std::shared_ptr<Delegate> delegate);
    // Says byebye at once; nothing is announced until the next start.
    void stop();
    // The medium ended or was stopped on this side: the transport state goes to STOPPED.
    void mediumStopped();

    std::string transportState() const;
    // The description addresses the device is announced with, one per interface (for tests).
    std::vector<std::string> descriptionLocations() const;

    // A medium address a controller may send: http or https only; a loopback or link-local
    // host only from a controller on this machine. why gets the reason of a refusal.
    static bool acceptableURI(const std::string& uri, bool controllerIsLocal, std::string* why = nullptr);
    // The medium as it is reached: for a remote controller, every address the host resolves to and
    // each redirect hop of an http medium must be neither loopback, link-local nor unspecified, and
    // *playable gets the last hop. Blocks for the look-ups, a few seconds a hop at most.
    static bool mediumDestination(const std::string& uri, bool controllerIsLocal, std::string* playable,
                                  std::string* why = nullptr);
    // A host text that names a loopback, link-local or unspecified address, in any form it may be written.
    static bool refusedHostAddress(const std::string& host);
    // A Seek request's Unit and Target: the position in ms, or the UPnP error that refuses it
    // (710 for a mode other than REL_TIME or ABS_TIME, 711 for a target that is no time).
    struct SeekTarget {
        int64_t ms = 0;
        int error = 0;
    };
    static SeekTarget parseSeekTarget(const std::string& unit, const std::string& target);
    // SetVolume's DesiredVolume: a decimal from 0 to 100, else nothing.
    static std::optional<int32_t> parseDesiredVolume(const std::string& text);
    // Whether peer lies in network/prefixLength (both dotted or IPv6 text).
    static bool peerInSubnet(const std::string& peer, const std::string& network, unsigned prefixLength);
    static std::string escapeXml(const std::string& text);
    // The LastChange document of AVTransport for one instance, every value escaped.
    static std::string transportLastChange(const std::string& state, const std::string& uri, int64_t durationMs);

    struct Impl;

private:
    std::shared_ptr<CXUPnPStack> m_stack;
    std::shared_ptr<Impl> m_impl;
};

}  // namespace Corvex

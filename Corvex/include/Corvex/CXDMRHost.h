// The renderer role behind AppleCorvex::startDMR: an engine object hands its start, stop and
// end-of-medium calls to a host made by the installed maker. The host lives in a library of its
// own (it needs the UPnP stack), which the application installs once at start.
#pragma once
#include <functional>
#include <memory>
#include <string>

namespace Corvex {

class AppleCorvex;
class CorvexEventDelegator;

class CXDMRHost {
public:
    virtual ~CXDMRHost() = default;
    // Announces the renderer under name and uuid (again, with the new name, when it runs); what a
    // controller sends reaches handler, and position, pause, seek and volume act on engine.
    virtual void start(const std::string& name, const std::string& uuid, std::weak_ptr<AppleCorvex> engine,
                       std::weak_ptr<CorvexEventDelegator> handler) = 0;
    virtual void stop() = 0;
    // The medium the controller sent has ended or was stopped here.
    virtual void mediumStopped() = 0;

    using Maker = std::function<std::shared_ptr<CXDMRHost>()>;
    // An empty maker leaves the role unavailable.
    static void install(Maker maker);
    // None when nothing is installed.
    static std::shared_ptr<CXDMRHost> make();
};

}  // namespace Corvex

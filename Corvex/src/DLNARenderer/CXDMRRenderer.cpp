// The renderer host of an engine object: the device's delegate, which turns a controller's
// requests into the engine's renderer callbacks and into pause, seek and volume on the engine.
#include "Corvex/CXDLNARenderer.h"

#include <algorithm>

#include "Corvex/AppleCorvex.h"
#include "Corvex/CXDMRDevice.h"
#include "Corvex/CXDMRHost.h"
#include "Corvex/CXMainQueue.h"
#include "Corvex/CXUPnPStack.h"
#include "Corvex/CorvexEventDelegator.h"

namespace Corvex {
namespace {

class EngineDelegate : public CXDMRDevice::Delegate {
public:
    EngineDelegate(std::weak_ptr<AppleCorvex> engine, std::weak_ptr<CorvexEventDelegator> handler)
        : m_engine(std::move(engine)), m_handler(std::move(handler)) {}

    void play(const std::string& uri) override {
        toHandler([uri](CorvexEventDelegator& handler) { handler.OnDMRPlay(uri); });
    }
    void resume() override {
        onEngine([](AppleCorvex& engine) { engine.pausePlay(false); });
        status(kResumed);
    }
    void pause() override {
        onEngine([](AppleCorvex& engine) { engine.pausePlay(true); });
        status(kPaused);
    }
    void stop() override {
        toHandler([](CorvexEventDelegator& handler) { handler.OnDMRStop(); });
        status(kStopped);
    }
    void seek(int64_t ms) override {
        onEngine([ms](AppleCorvex& engine) { engine.seek(ms, true); });
    }
    void setVolume(int32_t volume) override {
        onEngine([volume](AppleCorvex& engine) { engine.setVolume(std::clamp(volume, 0, 100) * 2); });
        status(kVolume);
    }
    int32_t volume() override {
        auto engine = m_engine.lock();
        return engine ? std::clamp(engine->volume(), 0, 200) / 2 : 100;
    }
    int64_t positionMs() override {
        auto engine = m_engine.lock();
        return engine ? engine->currentPosition() : 0;
    }
    int64_t durationMs() override {
        auto engine = m_engine.lock();
        return engine ? engine->getVideoTimeLength() : 0;
    }

private:
    // The status codes of OnDMRStatus: playing, paused, resumed, stopped, volume changed.
    enum : int64_t { kPlaying = 0, kPaused = 1, kResumed = 2, kStopped = 3, kVolume = 4 };

    // Engine operations are made on the main thread, as everywhere else.
    void onEngine(std::function<void(AppleCorvex&)> work) {
        postToMainQueue([weak = m_engine, work = std::move(work)] {
            if (auto engine = weak.lock()) work(*engine);
        });
    }
    void status(int64_t code) {
        toHandler([code](CorvexEventDelegator& handler) { handler.OnDMRStatus(code); });
    }
    // The handler is reached from the main thread, so that it is never held, nor let go, here.
    void toHandler(std::function<void(CorvexEventDelegator&)> call) {
        postToMainQueue([weak = m_handler, call = std::move(call)] {
            if (auto handler = weak.lock()) call(*handler);
        });
    }

    std::weak_ptr<AppleCorvex> m_engine;
    std::weak_ptr<CorvexEventDelegator> m_handler;
};

class DeviceHost : public CXDMRHost {
public:
    void start(const std::string& name, const std::string& uuid, std::weak_ptr<AppleCorvex> engine,
               std::weak_ptr<CorvexEventDelegator> handler) override {
        if (!m_device) m_device = std::make_unique<CXDMRDevice>(CXUPnPStack::shared());
        m_device->start(name, uuid, std::make_shared<EngineDelegate>(std::move(engine), std::move(handler)));
    }
    void stop() override {
        // The stack goes with the device when no one else holds it.
        m_device.reset();
    }
    void mediumStopped() override {
        if (m_device) m_device->mediumStopped();
    }

private:
    std::unique_ptr<CXDMRDevice> m_device;
};

}  // namespace

void installDLNARenderer() {
    CXDMRHost::install([] { return std::make_shared<DeviceHost>(); });
}

}  // namespace Corvex

// Shared support of the engine tests: a run loop as the main queue, a headless EGL view and a
// handler that records every callback with the engine position at that moment.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Corvex/AppleCorvex.h"
#include "Corvex/CXHeadlessRenderView.h"
#include "Corvex/CXRunLoop.h"
#include "zqtest/TestMedia.h"

namespace corvextest {

using namespace std::chrono_literals;

struct Recorder : Corvex::CorvexEventDelegator {
    std::vector<std::string> events;
    std::vector<int64_t> progress;
    std::optional<Corvex::CXVideoHeader> header;
    std::function<void()> onEnded;
    int ended = 0, failed = 0, onlyAudio = 0, headers = 0;

    void onVideoHeader(const std::optional<Corvex::CXVideoHeader>& h) override
    {
        header = h;
        ++headers;
        events.push_back("header");
    }
    void onPlayingProgress(int64_t ms) override { progress.push_back(ms); }
    void onPlayingEnded() override
    {
        ++ended;
        events.push_back("ended");
        if (onEnded)
            onEnded();
    }
    void onPlayFailed() override
    {
        ++failed;
        events.push_back("failed");
    }
    void onOnlyAudioMode() override
    {
        ++onlyAudio;
        events.push_back("onlyAudio");
    }
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        loop.install();
        view = Corvex::CXHeadlessRenderView::create(320, 240, &loop);
        ASSERT_NE(view, nullptr) << "no headless EGL context";
        engine = Corvex::AppleCorvex::create();
        recorder = std::make_shared<Recorder>();
        engine->setEventHandler(recorder);
    }
    void TearDown() override
    {
        if (engine)
            engine->stop();
        engine.reset();
        loop.runFor(50ms);
        EXPECT_TRUE(Corvex::AppleCorvex::waitForReleases(20000)) << "a decoder release hung";
        loop.drain();
        Corvex::setMainQueue(nullptr);
    }
    bool runUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = 30000ms)
    {
        return loop.runUntil(pred, limit);
    }
    bool waitFirstFrame()
    {
        return runUntil([&] { return engine->playbackStats().firstFrameShownAt != 0; });
    }

    Corvex::CXRunLoop loop;
    std::shared_ptr<Corvex::CXHeadlessRenderView> view;
    std::shared_ptr<Corvex::AppleCorvex> engine;
    std::shared_ptr<Recorder> recorder;
};

}  // namespace corvextest

// The scriptable stand-in the application's box tests use.
#include <gtest/gtest.h>

#include "Corvex/CXRunLoop.h"
#include "Corvex/FakeCorvex.h"

using namespace Corvex;
using namespace std::chrono_literals;

namespace {
struct Log : CorvexEventDelegator {
    std::vector<std::string> seen;
    std::function<void(const std::string&)> hook;
    void add(const std::string& s)
    {
        seen.push_back(s);
        if (hook)
            hook(s);
    }
    void onVideoHeader(const std::optional<CXVideoHeader>& h) override { add(h ? "header" : "noheader"); }
    void onPlayingProgress(int64_t ms) override { add("progress:" + std::to_string(ms)); }
    void onPlayingEnded() override { add("ended"); }
    void onPlayFailed() override { add("failed"); }
    void onOnlyAudioMode() override { add("onlyAudio"); }
    void onBuffering() override { add("buffering"); }
};
}  // namespace

class FakeCorvexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        loop.install();
        FakeCorvex::install();
        engine = AppleCorvex::create();
        fake = std::dynamic_pointer_cast<FakeCorvex>(engine);
        log = std::make_shared<Log>();
        engine->setEventHandler(log);
    }
    void TearDown() override
    {
        FakeCorvex::uninstall();
        setMainQueue(nullptr);
    }
    CXRunLoop loop;
    std::shared_ptr<AppleCorvex> engine;
    std::shared_ptr<FakeCorvex> fake;
    std::shared_ptr<Log> log;
};

TEST_F(FakeCorvexTest, CreateMakesFakesAndKeepsThem)
{
    ASSERT_NE(fake, nullptr);
    ASSERT_EQ(FakeCorvex::made().size(), 1u);
    EXPECT_EQ(FakeCorvex::made()[0], fake);
}

TEST_F(FakeCorvexTest, ScriptArrivesInOrderThroughTheMainQueue)
{
    fake->setPlayScript({FakeCorvex::buffering(), FakeCorvex::onlyAudioMode(), FakeCorvex::progress(5)});
    engine->play("/a.mp3", nullptr);
    EXPECT_TRUE(log->seen.empty());  // not inside the call
    loop.drain();
    EXPECT_EQ(log->seen, (std::vector<std::string>{"buffering", "onlyAudio", "progress:5"}));
}

TEST_F(FakeCorvexTest, VirtualClockSendsProgressAndEndAtTheDuration)
{
    fake->setSynchronous(true);
    fake->setDuration(2500);
    engine->play("/a.mp4", nullptr);
    engine->setPlaySpeed(2.0f);
    fake->advance(500);   // 1000 ms of media
    engine->pausePlay(true);
    fake->advance(5000);  // paused: nothing moves
    engine->pausePlay(false);
    fake->advance(1000);  // 2000 more, capped at the end
    EXPECT_EQ(log->seen, (std::vector<std::string>{"header", "progress:1000", "progress:2000", "progress:2500", "ended"}));
    EXPECT_FALSE(fake->isPlaying());
}

TEST_F(FakeCorvexTest, InjectedFailuresAndCallLog)
{
    fake->setSynchronous(true);
    fake->failPathsContaining("broken");
    fake->failNextPlay();
    engine->play("/ok.mp4", nullptr);
    engine->play("/ok.mp4", nullptr);
    engine->play("/broken.mp4", nullptr);
    engine->seek(1200, true);
    engine->setVolume(250);
    EXPECT_EQ(log->seen, (std::vector<std::string>{"failed", "header", "failed"}));
    EXPECT_EQ(engine->volume(), 200);
    EXPECT_TRUE(fake->called("seek:1200:1"));
    EXPECT_TRUE(fake->called("setVolume:250"));
    EXPECT_EQ(fake->calls().front(), "setEventHandler");
}

TEST_F(FakeCorvexTest, HandlerMayCallBackFromInsideACallback)
{
    log->hook = [&](const std::string& s) {
        if (s == "ended")
            engine->play("/next.mp4", nullptr);
    };
    fake->setDuration(100);
    engine->play("/first.mp4", nullptr);
    loop.drain();
    fake->advance(200);
    loop.drain();
    EXPECT_EQ(fake->currentPath(), "/next.mp4");
    EXPECT_EQ(log->seen.back(), "header");
}

// Sound of a second engine while the only device is taken.
#include <chrono>
#include <cstdlib>

#include "CorvexTestSupport.h"

using namespace corvextest;

// The dummy driver of a machine without sound opens one device at a time. While another engine holds it,
// the second engine's sound is timed without being heard: its song lasts as long as the song, and does
// not end the moment it is decoded.
TEST_F(EngineTest, ASongWithoutADeviceLastsAsLongAsTheSong)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string media = zqtest::mediaPath("audio_only.mp3");  // 4 s
    auto holder = Corvex::AppleCorvex::create();
    auto holderEvents = std::make_shared<Recorder>();
    holder->setEventHandler(holderEvents);
    auto holderView = Corvex::CXHeadlessRenderView::create(64, 64, &loop);
    holder->play(media, holderView);
    ASSERT_TRUE(runUntil([&] { return holder->playbackStats().pcmBytesPlayed > 0; }));

    const auto started = std::chrono::steady_clock::now();
    engine->play(media, view);
    ASSERT_TRUE(runUntil([&] { return recorder->ended > 0 || recorder->failed > 0; }, 60000ms));
    const auto lasted = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    EXPECT_EQ(recorder->failed, 0);
    // A lower bound only: a loaded machine makes it longer, never shorter.
    EXPECT_GE(lasted.count(), 3500) << "the song ended after " << lasted.count() << " ms";
    holder->stop();
    holder.reset();
}

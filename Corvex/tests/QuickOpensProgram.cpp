// A host that opens media in quick succession, asks for playlist thumbnails, and exits at once without
// waiting for anything: the engine's own threads must be finished before the process's statics go.
// Usage: corvex_quick_opens COUNT FILE... ; exits 0 after COUNT opens.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Corvex/AppleCorvex.h"
#include "Corvex/CXHeadlessRenderView.h"
#include "Corvex/CXRunLoop.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s COUNT FILE...\n", argv[0]);
        return 2;
    }
    const int count = std::atoi(argv[1]);
    std::vector<std::string> files(argv + 2, argv + argc);
    // Never destroyed, and held by a static as a host's main queue is: callbacks may still be posted to it
    // while the process exits, and what waits in it is not lost.
    static Corvex::CXRunLoop* const loop = new Corvex::CXRunLoop;
    loop->install();
    auto view = Corvex::CXHeadlessRenderView::create(320, 240, loop);
    auto engine = Corvex::AppleCorvex::create();
    for (int i = 0; i < count; ++i) {
        const std::string& file = files[size_t(i) % files.size()];
        engine->play(file, view);
        engine->requestPlaylistThumbnail(file, 500);
        // Long enough for the decoder's threads to be busy, far shorter than a play.
        loop->runFor(std::chrono::milliseconds(20 + 10 * (i % 4)));
    }
    std::printf("opened %d\n", count);
    std::fflush(stdout);
    engine.reset();
    // What is queued on the main queue now runs, as a host's main loop does on its last turn (the last
    // picture is let go there); nothing waits for the engine's threads.
    loop->drain();
    view.reset();
    return 0;
}

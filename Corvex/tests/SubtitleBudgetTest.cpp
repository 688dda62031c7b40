// The subtitle renderer's budget per picture: more events at once than it draws, a set of events
// that overruns its time, and an event too long to take part, each left out while what is sound shows.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "SubtitleRenderer.h"
#include "SubtitleTracks.h"
#include "zqtest/TempDir.h"

namespace {

using Corvex::SubtitleRenderer;
using Corvex::SubtitleTracks;

const char* kHeader =
    "[Script Info]\nScriptType: v4.00+\nPlayResX: 384\nPlayResY: 288\n\n[V4+ Styles]\n"
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
    "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, "
    "MarginV, Encoding\nStyle: Default,sans-serif,20,&H00FFFFFF,&H00FFFFFF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,"
    "1,0,2,10,10,10,1\n\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";

// Events of one text from..to (seconds, under 10).
std::string events(int count, int from, int to, const std::string& text)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += "Dialogue: 0,0:00:0" + std::to_string(from) + ".00,0:00:0" + std::to_string(to) + ".00,Default,,0,0,0,," +
               text + "\n";
    return out;
}

class SubtitleBudget : public testing::Test {
protected:
    // Loads the file as the first subtitle.
    void load(const std::string& name, const std::string& content)
    {
        std::string error;
        ASSERT_TRUE(tracks.loadFile(dir.write(name, content), true, error)) << error;
    }
    bool shown(int64_t ms)
    {
        bool changed = false;
        return renderer.compose(tracks, ms, 1280, 720, changed);
    }

    zqtest::TempDir dir;
    SubtitleTracks tracks;
    SubtitleRenderer renderer;
};

TEST_F(SubtitleBudget, MoreEventsAtOnceThanTheCapAreNotRendered)
{
    load("many.ass", kHeader + events(SubtitleRenderer::kMaxEventsPerFrame + 200, 1, 3, "Many words") +
                         events(1, 5, 6, "One line"));
    for (int64_t ms : {1500, 1600, 2500}) {
        SCOPED_TRACE(ms);
        EXPECT_FALSE(shown(ms));
        EXPECT_EQ(renderer.renders(), 0) << "libass is not asked to draw them";
        EXPECT_EQ(renderer.droppedSets(), 1) << "one set, dropped once";
    }
    EXPECT_TRUE(shown(5500)) << "a picture with a sound number of events shows";
    EXPECT_FALSE(shown(7000));
}

TEST_F(SubtitleBudget, ASetOverItsTimeBudgetIsDroppedAndNotTriedAgainWhileItIsDue)
{
    load("slow.ass", kHeader + events(40, 1, 4, "{\\blur100\\bord20\\fs60}Blurred words") + events(1, 5, 6, "Plain words"));
    renderer.setTimeBudget(std::chrono::milliseconds(0));
    EXPECT_FALSE(shown(1500));
    ASSERT_EQ(renderer.renders(), 1);
    EXPECT_EQ(renderer.droppedSets(), 1);
    for (int64_t ms : {1500, 2000, 3900}) {
        EXPECT_FALSE(shown(ms)) << ms;
        EXPECT_EQ(renderer.renders(), 1) << "the same set is not rendered again, at " << ms;
    }
    renderer.setTimeBudget(SubtitleRenderer::kTimeBudget);
    EXPECT_TRUE(shown(5500)) << "another set is tried";
    EXPECT_EQ(renderer.renders(), 2);
}

TEST_F(SubtitleBudget, AnEventLongerThanTheCapIsLeftOutAtLoad)
{
    const std::string longLine(SubtitleTracks::kMaxEventBytes + 1000, 'w');
    std::string drawing = "{\\p1}m 0 0";
    for (int i = 0; i < 20000; ++i)
        drawing += " l " + std::to_string(i % 384) + " " + std::to_string(i * 7 % 288);
    struct Case {
        const char* name;
        std::string content;
    };
    const Case cases[] = {
        {"long.srt", "1\n00:00:01,000 --> 00:00:02,000\n" + longLine + "\n\n2\n00:00:05,000 --> 00:00:06,000\nShort words\n\n"},
        {"drawing.ass", kHeader + events(1, 1, 2, drawing) + events(1, 5, 6, "Short words")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.name, c.content);
        EXPECT_FALSE(shown(1500));
        EXPECT_TRUE(shown(5500));
    }
}

}  // namespace

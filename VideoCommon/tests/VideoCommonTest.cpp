// Task queues drained by their owning thread, bit flags, text conversion and the log routine.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "videocommon/BitFlag.h"
#include "videocommon/MediaLog.h"
#include "videocommon/TaskQueue.h"
#include "videocommon/TextConvert.h"

TEST(TaskQueue, RunsTasksInOrderIncludingTasksQueuedByTasks)
{
    DuvovArevov::TaskQueue queue;
    std::vector<int> ran;
    EXPECT_EQ(queue.queueTask([&] { ran.push_back(1); }), 1);
    EXPECT_EQ(queue.queueTask([&] {
        ran.push_back(2);
        queue.queueTask([&] { ran.push_back(4); });
    }), 2);
    EXPECT_EQ(queue.queueTask([&] { ran.push_back(3); }), 3);
    EXPECT_EQ(queue.procAllTask(), 4);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(queue.count(), 0);
    EXPECT_EQ(queue.procAllTask(), 0);
}

TEST(TaskQueue, OwningThreadDrainsWhatOtherThreadsQueue)
{
    DuvovArevov::TaskQueue queue;
    std::atomic<bool> stop{false};
    std::vector<int> ran;  // touched only by the owning thread
    std::thread owner([&] {
        while (!stop) {
            queue.procAllTask();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        queue.procAllTask();
    });
    std::vector<std::thread> producers;
    for (int p = 0; p < 4; ++p)
        producers.emplace_back([&, p] {
            for (int i = 0; i < 250; ++i)
                queue.queueTask([&ran, p, i] { ran.push_back(p * 1000 + i); });
        });
    for (auto& t : producers)
        t.join();
    stop = true;
    owner.join();
    ASSERT_EQ(ran.size(), 1000u);
    // Each producer's tasks keep their own order.
    std::vector<int> last(4, -1);
    for (int value : ran) {
        EXPECT_GT(value % 1000, last[value / 1000]);
        last[value / 1000] = value % 1000;
    }
}

enum class TestBits : int32_t { A = 1, B = 2, C = 4 };

TEST(BitFlag, SetsAndClearsBits)
{
    BitFlag<TestBits> flags(1 | 4);
    EXPECT_TRUE(flags.hasFlag(1));
    flags.setFlag(2);
    EXPECT_EQ(flags.value(), 7);
    flags.setFlag(1 | 2, false);
    EXPECT_EQ(flags.value(), 4);
    flags.unsetFlag(4);
    EXPECT_EQ(flags.value(), 0);
    flags.setFlag(2, true);
    EXPECT_TRUE(flags.hasAllFlags(2));
    EXPECT_FALSE(flags.hasAllFlags(3));
}

TEST(TextConvert, RoundTripsAndRejectsInvalidText)
{
    const std::string samples[] = {"", "plain", "caf\xC3\xA9", "\xE4\xB8\xAD\xE6\x96\x87", "\xF0\x9F\x8E\xAC film"};
    for (const std::string& text : samples) {
        const std::wstring wide = DuvovArevov::Utf8ToWs(text);
        EXPECT_EQ(DuvovArevov::WsToUtf8(wide), text);
    }
    EXPECT_EQ(DuvovArevov::Utf8ToWs("\xE4\xB8\xAD"), std::wstring(1, static_cast<wchar_t>(0x4E2D)));
    for (const char* bad : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xFF", "ok\x80"})
        EXPECT_TRUE(DuvovArevov::Utf8ToWs(bad).empty()) << bad;
    EXPECT_TRUE(DuvovArevov::WsToUtf8(std::wstring(1, static_cast<wchar_t>(0x110000))).empty());
    EXPECT_TRUE(DuvovArevov::WsToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))).empty());
}

namespace {
std::vector<std::string> g_lines;
void collect(const char* text, void* user)
{
    static_cast<std::vector<std::string>*>(user)->emplace_back(text);
}
}  // namespace

TEST(MediaLog, KeepsAtMost1022CharactersAndOneLineFeed)
{
    SetLogFunction(&collect, &g_lines);
    const std::string longText(2000, 'x');
    MediaLog("%s", longText.c_str());
    MediaLog("%s, ends:%d\n", "already", 1);
    MediaLog("%s", "");
    SetLogFunction(nullptr, nullptr);
    MediaLog("not forwarded");
    ASSERT_EQ(g_lines.size(), 3u);
    EXPECT_EQ(g_lines[0], std::string(1022, 'x') + "\n");
    EXPECT_EQ(g_lines[1], "already, ends:1\n");
    EXPECT_EQ(g_lines[2], "\n");
}

// The decoder object driven through IOrvaneEx only: options, events, user pointers, log lines.
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <thread>

#include "OrvaneModuleHost.h"

using namespace zq::md;

namespace {

struct ReceivedEvent {
    int event;
    std::vector<uint8_t> data;
    int size;
};

class EventRecorder {
public:
    static void callback(OrvaneEvent event, void* data, int size, void* user)
    {
        auto* self = static_cast<EventRecorder*>(user);
        ReceivedEvent received{event, {}, size};
        if (data && size > 0)
            received.data.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        std::lock_guard<std::mutex> guard(self->m_mutex);
        self->m_events.push_back(std::move(received));
        self->m_changed.notify_all();
    }

    bool waitFor(size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_events.size() >= count; });
    }

    std::vector<ReceivedEvent> events()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_events;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<ReceivedEvent> m_events;
};

class DecoderInterface : public OrvaneModuleHost {
protected:
    void SetUp() override
    {
        OrvaneModuleHost::SetUp();
        decoder = create();
        ASSERT_NE(decoder, nullptr);
    }
    void TearDown() override
    {
        if (decoder)
            decoder->release();
        OrvaneModuleHost::TearDown();
    }

    IOrvaneEx* decoder = nullptr;
};

struct IntOptionCase {
    OrvaneOptions option;
    const char* name;
    int32_t value;
};

const IntOptionCase kIntOptions[] = {
    {MDO_AUDIO_OUTPUT_FRAMESIZE, "MDO_AUDIO_OUTPUT_FRAMESIZE", 1024},
    {MDO_MAX_VIDEO_FRAME_POOL_SIZE, "MDO_MAX_VIDEO_FRAME_POOL_SIZE", 12},
    {MDO_ENABLE_ACCURATE_SEEK, "MDO_ENABLE_ACCURATE_SEEK", 0},
    {MDO_VIDEO_JITTER_BUFFER_LENGTH, "MDO_VIDEO_JITTER_BUFFER_LENGTH", 2000},
    {MDO_STREAM_OPEN_TIMEOUT_TIME, "MDO_STREAM_OPEN_TIMEOUT_TIME", 5000},
    {MDO_ENABLE_FAST_SEEK, "MDO_ENABLE_FAST_SEEK", 1},
    {MDO_NO_AUDIO_RENDER_DEVICE, "MDO_NO_AUDIO_RENDER_DEVICE", 1},
    {MDO_VA_SYNC_DELTA, "MDO_VA_SYNC_DELTA", -40},
    {MDO_ENABLE_ZERO_COPY_VIDEO_FRAME, "m_enableZeroCopyVideoFrame", 1},
};

}  // namespace

TEST_F(DecoderInterface, IntegerOptionsAreTakenAndLoggedWithTheirNames)
{
    for (const IntOptionCase& c : kIntOptions) {
        SCOPED_TRACE(c.name);
        int32_t value = c.value;
        clearLog();
        EXPECT_TRUE(decoder->setOption(c.option, &value, sizeof(value)));
        EXPECT_TRUE(logContains("setOption, " + std::string(c.name) + ", value:" + std::to_string(c.value) + "\n"));
        // Too little data is refused rather than read past.
        EXPECT_FALSE(decoder->setOption(c.option, &value, 2));
        EXPECT_FALSE(decoder->setOption(c.option, nullptr, sizeof(value)));
    }
}

TEST_F(DecoderInterface, OptionsThisDecoderDoesNotHandleAreRefused)
{
    int32_t value = 1;
    for (int option : {15, 31, 33, 35, 42, 46, 47, 51, 52, 53, 57, 1000, -1}) {
        clearLog();
        EXPECT_FALSE(decoder->setOption(static_cast<OrvaneOptions>(option), &value, sizeof(value))) << option;
        EXPECT_TRUE(logContains("setOption, unknown option:" + std::to_string(option) + "\n")) << option;
    }
}

TEST_F(DecoderInterface, TextOptionsAreReadWithinTheirSize)
{
    struct TextCase {
        std::string text;
        int extra;  // bytes given beyond the text
        std::string logged;
    };
    const TextCase cases[] = {
        {"  probesize :  5000000 ", 1, "setOption,MDO_AV_DICT_STRING,probesize:5000000\n"},
        {"headers:a:b", 1, "setOption,MDO_AV_DICT_STRING,headers:a:b\n"},
        {":empty key", 1, "setOption,MDO_AV_DICT_STRING,:empty key\n"},
        // No terminating zero inside the size: the text ends where the size does.
        {"timeout:15", -2, "setOption,MDO_AV_DICT_STRING,timeout:\n"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        clearLog();
        std::vector<char> data(c.text.begin(), c.text.end());
        data.push_back('\0');
        EXPECT_TRUE(decoder->setOption(MDO_AV_DICT_STRING, data.data(), static_cast<int>(c.text.size()) + c.extra));
        EXPECT_TRUE(logContains(c.logged));
    }
    clearLog();
    char noColon[] = "nothing here";
    EXPECT_TRUE(decoder->setOption(MDO_AV_DICT_STRING, noColon, sizeof(noColon)));
    EXPECT_TRUE(logLines().empty());
    EXPECT_FALSE(decoder->setOption(MDO_AV_DICT_STRING, noColon, 0));

    char path[] = "/tmp/thumb.mp4";
    EXPECT_TRUE(decoder->setOption(MDO_THUMBNAIL_FILE_PATH, path, sizeof(path)));
    EXPECT_TRUE(logContains("setOption,MDO_THUMBNAIL_FILE_PATH,data:/tmp/thumb.mp4\n"));

    wchar_t directory[] = L"/opt/plugins";
    EXPECT_TRUE(decoder->setOption(MDO_PLUGIN_LOADING_DIRECTORY, directory, sizeof(directory)));
    EXPECT_TRUE(logContains("setOption, MDO_PLUGIN_LOADING_DIRECTORY, value:/opt/plugins\n"));
}

TEST_F(DecoderInterface, RecordOptions)
{
    int64_t start = 123456;
    EXPECT_TRUE(decoder->setOption(MDO_START_PLAY_TIME, &start, sizeof(start)));
    EXPECT_TRUE(logContains("setOption,MDO_START_PLAY_TIME,val:123456\n"));
    EXPECT_FALSE(decoder->setOption(MDO_START_PLAY_TIME, &start, 4));

    float gain = 1.5f;
    EXPECT_TRUE(decoder->setOption(MDO_AUDIO_VOLUME_ENHANCE_WEIGHT, &gain, sizeof(gain)));
    EXPECT_TRUE(logContains("setOption, MDO_AUDIO_VOLUME_ENHANCE_WEIGHT, value:1.50\n"));

    RequestVideoThumbnail request{160, 90, 2500, 1, 0, 0, {}};
    EXPECT_TRUE(decoder->setOption(MDO_REQUEST_VIDEO_THUMBNAIL, &request, sizeof(request)));
    EXPECT_TRUE(logContains("setOption, MDO_REQUEST_VIDEO_THUMBNAIL, pts:2500ms,width:160,height:90\n"));
    EXPECT_FALSE(decoder->setOption(MDO_REQUEST_VIDEO_THUMBNAIL, &request, sizeof(request) - 1));

    HDOutputImage image{1280, 720, 0};
    EXPECT_TRUE(decoder->setOption(MDO_HD_OUTPUT_IMAGE_SIZE, &image, sizeof(image)));
    EXPECT_TRUE(logContains("setOption, MDO_HD_OUTPUT_IMAGE_SIZE, width:1280,height:720\n"));

    VideoFrameAllocator allocator{36, nullptr, nullptr, nullptr, nullptr};
    EXPECT_TRUE(decoder->setOption(MDO_VIDEO_FRAME_ALLOCATOR, &allocator, sizeof(allocator)));
    EXPECT_TRUE(decoder->setOption(MDO_REVERT_TO_LAST_KEYFRAME, nullptr, 0));
    EXPECT_TRUE(decoder->setOption(MDO_VIDEO_RENDER_START, nullptr, 0));
    EXPECT_TRUE(logContains("setOption,MDO_VIDEO_RENDER_START\n"));

    struct {
        int32_t flag;
        char path[16];
    } track{1, "/tmp/track.m4a"};
    EXPECT_TRUE(decoder->setOption(MDO_OPEN_AUDIO_TRACK_FILE, &track, sizeof(track)));
    EXPECT_TRUE(logContains("setOption,MDO_OPEN_AUDIO_TRACK_FILE, file:/tmp/track.m4a,switch:1\n"));
    EXPECT_FALSE(decoder->setOption(MDO_OPEN_AUDIO_TRACK_FILE, &track, 4));
}

TEST_F(DecoderInterface, PreferredOperationsAndSetters)
{
    EXPECT_FALSE(decoder->isPreferredOperation(PREFER_HIGH_BIT_DEPTH));
    decoder->setPreferedOperation(static_cast<PreferredOperations>(PREFER_HIGH_BIT_DEPTH | PREFER_USER_UNREGISTERED_SEI), true);
    EXPECT_TRUE(decoder->isPreferredOperation(PREFER_HIGH_BIT_DEPTH));
    EXPECT_TRUE(decoder->isPreferredOperation(PREFER_USER_UNREGISTERED_SEI));
    decoder->setPreferedOperation(PREFER_HIGH_BIT_DEPTH, false);
    EXPECT_FALSE(decoder->isPreferredOperation(PREFER_HIGH_BIT_DEPTH));
    EXPECT_TRUE(decoder->isPreferredOperation(static_cast<PreferredOperations>(PREFER_HIGH_BIT_DEPTH | PREFER_USER_UNREGISTERED_SEI)));

    EXPECT_EQ(decoder->getType(), 0);
    EXPECT_EQ(decoder->getMetaData(), nullptr);
    EXPECT_EQ(decoder->getFrameBuffer(true), nullptr);
    EXPECT_EQ(decoder->popFrameBuffer(true), nullptr);
    EXPECT_EQ(decoder->popFrameBuffer(false), nullptr);
    EXPECT_EQ(decoder->getNextBuffer(nullptr), nullptr);
    decoder->setDecodeEnable(DECODE_NONE);
    EXPECT_EQ(decoder->getFrameBuffer(true), nullptr);

    clearLog();
    decoder->seek(1000);  // no source: ignored without a log
    decoder->setMaxBufferingTime(2000);
    decoder->setHardwareDecode(false);
    decoder->setVideoFrameColorFormat(VFC_RGB32);
    decoder->setServiceContext(SERVICE_LOCAL_SERVER);
    decoder->setHardwareOutputType(HOT_NATIVE_TEXTURE);
    decoder->setAudioSpeed(1.5f);
    const std::vector<std::string> expected = {
        "setMaxBufferingTime, buffering time:2000ms\n",
        "setHardwareDecode, hardware decode:0\n",
        "setVideoFrameColorFormat, color format:2\n",
        "setHardwareOutputType, VideoOutput_NativeTexture could not set in local server mode\n",
        "setAudioSpeed, speed 1.50\n",
    };
    EXPECT_EQ(logLines(), expected);

    IMediaPluginManager* plugins = decoder->getPluginManager();
    ASSERT_NE(plugins, nullptr);
    EXPECT_FALSE(plugins->loadPlugin(nullptr));
    EXPECT_FALSE(plugins->unLoadPlugin(nullptr));
    // A file that does not exist loads nothing, and says so.
    EXPECT_FALSE(plugins->loadPlugin(L"/tmp/libNoSuchPlugin.so"));
    EXPECT_TRUE(logContains("loadPlugin, path:/tmp/libNoSuchPlugin.so\n"));
    EXPECT_TRUE(logContains("loadPlugin, /tmp/libNoSuchPlugin.so is no file\n"));
}

TEST_F(DecoderInterface, UserPointers)
{
    int a = 0, b = 0;
    decoder->setUserPointer("", &a);
    decoder->setUserPointer(nullptr, &a);
    EXPECT_EQ(decoder->getUserPointer(""), nullptr);
    EXPECT_EQ(decoder->getUserPointer(nullptr), nullptr);
    EXPECT_EQ(decoder->getUserPointer("Quillet"), nullptr);
    decoder->setUserPointer("Quillet", &a);
    decoder->setUserPointer("Quillet", &b);
    EXPECT_EQ(decoder->getUserPointer("Quillet"), &b);
}

TEST_F(DecoderInterface, EventsReachTheHostCallbackInOrder)
{
    EventRecorder recorder;
    ASSERT_TRUE(decoder->open("/nonexistent/file.mp4", &EventRecorder::callback, &recorder));
    EXPECT_FALSE(decoder->open("/nonexistent/other.mp4", &EventRecorder::callback, &recorder));
    ASSERT_TRUE(recorder.waitFor(1));
    const ReceivedEvent opened = recorder.events().at(0);
    EXPECT_EQ(opened.event, MDT_OpenResult);
    EXPECT_EQ(opened.size, 4);

    uint8_t ranges[40] = {1, 2, 3};
    decoder->dispatchEvent("OrvaneEvent:17", ranges, sizeof(ranges));
    uint8_t message[10] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    decoder->dispatchEvent("MSG_Sondrel", message, sizeof(message));
    const std::string longName(300, 'n');
    decoder->dispatchEvent(longName.c_str(), nullptr, 0);
    decoder->dispatchEvent("OrvaneEvent:3", nullptr, 0);
    ASSERT_TRUE(recorder.waitFor(5));

    const std::vector<ReceivedEvent> events = recorder.events();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[1].event, MDT_DownloadedRanges);
    EXPECT_EQ(events[1].size, 40);
    EXPECT_EQ(std::vector<uint8_t>(ranges, ranges + 40), events[1].data);

    EXPECT_EQ(events[2].event, MDT_PluginMessage);
    ASSERT_EQ(events[2].size, 143);
    EXPECT_EQ(std::memcmp(events[2].data.data(), "MSG_Sondrel\0", 12), 0);
    int32_t length = 0;
    std::memcpy(&length, events[2].data.data() + 128, 4);
    EXPECT_EQ(length, 10);
    EXPECT_EQ(std::memcmp(events[2].data.data() + 132, message, 10), 0);

    EXPECT_EQ(events[3].event, MDT_PluginMessage);
    ASSERT_EQ(events[3].size, 133);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(events[3].data.data())), std::string(127, 'n'));

    EXPECT_EQ(events[4].event, MDT_BufferingEnd);
    EXPECT_EQ(events[4].size, 0);
}

namespace {

// Standard output or standard error goes to a file while it lives; text() reads what arrived.
class CapturedStream {
public:
    CapturedStream(FILE* stream, int fd) : m_stream(stream), m_fd(fd)
    {
        m_file = mkstemp(m_path);
        std::fflush(m_stream);
        m_saved = dup(m_fd);
        dup2(m_file, m_fd);
    }
    ~CapturedStream()
    {
        restore();
        unlink(m_path);
    }
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(m_stream);
        dup2(m_saved, m_fd);
        close(m_saved);
        close(m_file);
        m_saved = -1;
    }
    std::string text()
    {
        restore();
        std::ifstream in(m_path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    FILE* m_stream;
    int m_fd;
    char m_path[32] = "/tmp/orvane-log-XXXXXX";
    int m_file = -1;
    int m_saved = -1;
};

}  // namespace

// With a host log every line goes there alone; standard output carries none of them, ever.
TEST_F(DecoderInterface, LogLinesAreCutAndReachOnlyTheHostLog)
{
    CapturedStream out(stdout, STDOUT_FILENO);
    CapturedStream err(stderr, STDERR_FILENO);

    clearLog();
    const std::string key(2000, 'k');
    decoder->setUserPointer(key.c_str(), nullptr);
    decoder->setUserPointer("short", nullptr);
    const std::vector<std::string> lines = logLines();
    const std::string errWithHost = err.text();

    // Without a host log the line shows on standard error, time-stamped.
    CapturedStream bare(stderr, STDERR_FILENO);
    setLog(nullptr, nullptr);
    decoder->setUserPointer("bare", nullptr);
    collectLogAgain();
    const std::string errWithoutHost = bare.text();

    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(errWithHost, "");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 1023u);
    EXPECT_EQ(lines[0], ("setUserPointer,name:" + key).substr(0, 1022) + "\n");
    EXPECT_EQ(lines[1].back(), '\n');
    EXPECT_EQ(lines[1].find('\n'), lines[1].size() - 1);  // no second line feed
    EXPECT_TRUE(std::regex_match(errWithoutHost, std::regex(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}:\d{3} setUserPointer,name:bare,data:.*\n)")))
        << errWithoutHost;
}

#include "Corvex/FakeCorvex.h"

#include <algorithm>
#include <cstdio>

#include "Corvex/CXMainQueue.h"

namespace Corvex {

namespace {
std::mutex g_madeMutex;
std::vector<std::shared_ptr<FakeCorvex>> g_made;
std::string join(std::initializer_list<std::string> parts)
{
    std::string out;
    for (const auto& p : parts)
        out += (out.empty() ? "" : ":") + p;
    return out;
}
std::string b(bool v) { return v ? "1" : "0"; }
}  // namespace

FakeCorvex::Step FakeCorvex::videoHeader(const CXVideoHeader& header)
{
    return [header](CorvexEventDelegator& h) { h.onVideoHeader(header); };
}
FakeCorvex::Step FakeCorvex::noVideoHeader()
{
    return [](CorvexEventDelegator& h) { h.onVideoHeader(std::nullopt); };
}
FakeCorvex::Step FakeCorvex::onlyAudioMode() { return [](CorvexEventDelegator& h) { h.onOnlyAudioMode(); }; }
FakeCorvex::Step FakeCorvex::progress(int64_t ms) { return [ms](CorvexEventDelegator& h) { h.onPlayingProgress(ms); }; }
FakeCorvex::Step FakeCorvex::ended() { return [](CorvexEventDelegator& h) { h.onPlayingEnded(); }; }
FakeCorvex::Step FakeCorvex::failed() { return [](CorvexEventDelegator& h) { h.onPlayFailed(); }; }
FakeCorvex::Step FakeCorvex::buffering() { return [](CorvexEventDelegator& h) { h.onBuffering(); }; }
FakeCorvex::Step FakeCorvex::buffered() { return [](CorvexEventDelegator& h) { h.onBuffered(); }; }
FakeCorvex::Step FakeCorvex::audioTracks(std::vector<CXAudioTrack> tracks, int32_t defaultStream)
{
    return [tracks = std::move(tracks), defaultStream](CorvexEventDelegator& h) { h.onAudioTracks(tracks, defaultStream); };
}
FakeCorvex::Step FakeCorvex::audioTrackSelected(const CXAudioTrack& track)
{
    return [track](CorvexEventDelegator& h) { h.onAudioTrackSelected(track); };
}
FakeCorvex::Step FakeCorvex::hdrSupport() { return [](CorvexEventDelegator& h) { h.onHDRSupport(); }; }

void FakeCorvex::install()
{
    AppleCorvex::setFactory([] {
        auto fake = std::make_shared<FakeCorvex>();
        std::lock_guard<std::mutex> lock(g_madeMutex);
        g_made.push_back(fake);
        return std::static_pointer_cast<AppleCorvex>(fake);
    });
}

void FakeCorvex::uninstall()
{
    AppleCorvex::setFactory(nullptr);
    std::lock_guard<std::mutex> lock(g_madeMutex);
    g_made.clear();
}

std::vector<std::shared_ptr<FakeCorvex>> FakeCorvex::made()
{
    std::lock_guard<std::mutex> lock(g_madeMutex);
    return g_made;
}

FakeCorvex::FakeCorvex() : AppleCorvex(NoEngine{}) {}

void FakeCorvex::log(std::string call)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_calls.push_back(std::move(call));
}

void FakeCorvex::deliver(std::vector<Step> steps)
{
    std::weak_ptr<CorvexEventDelegator> handler;
    bool sync;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        handler = m_handler;
        sync = m_synchronous;
    }
    auto run = [handler, steps = std::move(steps)] {
        for (const Step& step : steps)
            if (auto h = handler.lock())
                step(*h);
    };
    if (sync)
        run();
    else
        postToMainQueue(run);
}

void FakeCorvex::setPlayScript(std::vector<Step> steps)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_script = std::move(steps);
}
void FakeCorvex::send(Step step) { deliver({std::move(step)}); }
void FakeCorvex::setSynchronous(bool synchronous)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_synchronous = synchronous;
}
void FakeCorvex::setDuration(int64_t ms)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_duration = ms;
}
void FakeCorvex::setProgressInterval(int64_t ms)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_progressInterval = std::max<int64_t>(1, ms);
}
void FakeCorvex::failNextPlay()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_failNext = true;
}
void FakeCorvex::failPathsContaining(const std::string& fragment)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_failFragments.push_back(fragment);
}

void FakeCorvex::advance(int64_t ms)
{
    std::vector<Step> steps;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!m_open || m_paused || ms <= 0)
            return;
        int64_t media = int64_t(double(ms) * m_speed);
        while (media > 0 && m_open) {
            int64_t step = std::min(media, m_progressInterval - m_sinceProgress);
            m_position += step;
            m_sinceProgress += step;
            media -= step;
            if (m_duration > 0 && m_position >= m_duration) {
                m_position = m_duration;
                steps.push_back(progress(m_position));
                steps.push_back(ended());
                m_open = false;
                break;
            }
            if (m_sinceProgress >= m_progressInterval) {
                m_sinceProgress = 0;
                steps.push_back(progress(m_position));
            }
        }
    }
    if (!steps.empty())
        deliver(std::move(steps));
}

int64_t FakeCorvex::position() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_position;
}
bool FakeCorvex::isPlaying() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_open && !m_paused;
}
bool FakeCorvex::isPaused() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_paused;
}
std::vector<std::string> FakeCorvex::calls() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_calls;
}
void FakeCorvex::clearCalls()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_calls.clear();
}
bool FakeCorvex::called(const std::string& prefix) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return std::any_of(m_calls.begin(), m_calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
}
std::shared_ptr<CXRenderView> FakeCorvex::renderView() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_view;
}
std::string FakeCorvex::currentPath() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_path;
}

void FakeCorvex::setEventHandler(std::weak_ptr<CorvexEventDelegator> handler)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_handler = std::move(handler);
    m_calls.push_back("setEventHandler");
}
void FakeCorvex::setHardwareDecode(bool on) { log(join({"setHardwareDecode", b(on)})); }
void FakeCorvex::setEnableZeroCopy(bool on) { log(join({"setEnableZeroCopy", b(on)})); }
void FakeCorvex::setDecodingThreads(int32_t t) { log(join({"setDecodingThreads", std::to_string(t)})); }

void FakeCorvex::play(const std::string& pathOrUrl, std::shared_ptr<CXRenderView> view)
{
    std::vector<Step> steps;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_calls.push_back(join({"play", pathOrUrl}));
        m_path = pathOrUrl;
        m_view = std::move(view);
        m_position = 0;
        m_sinceProgress = 0;
        m_paused = false;
        bool fail = m_failNext || std::any_of(m_failFragments.begin(), m_failFragments.end(), [&](const std::string& f) {
                        return pathOrUrl.find(f) != std::string::npos;
                    });
        m_failNext = false;
        m_open = !fail;
        if (fail) {
            steps.push_back(failed());
        } else if (m_script) {
            steps = *m_script;
        } else {
            CXVideoHeader header;
            header.width = 1280;
            header.height = 720;
            header.duration = m_duration;
            steps.push_back(videoHeader(header));
        }
    }
    deliver(std::move(steps));
}

void FakeCorvex::stop()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_calls.push_back("stop");
    m_open = false;
    m_paused = false;
    m_position = 0;
}
void FakeCorvex::pausePlay(bool pause)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_calls.push_back(join({"pausePlay", b(pause)}));
    m_paused = pause;
}
void FakeCorvex::seek(int64_t ms, bool accurate)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_calls.push_back(join({"seek", std::to_string(ms), b(accurate)}));
    m_position = std::clamp<int64_t>(ms, 0, m_duration > 0 ? m_duration : ms);
}
int64_t FakeCorvex::getVideoTimeLength()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_duration;
}
int32_t FakeCorvex::volume()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_volume;
}
void FakeCorvex::setVolume(int32_t v)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_calls.push_back(join({"setVolume", std::to_string(v)}));
    m_volume = std::clamp<int32_t>(v, 0, 200);
}
void FakeCorvex::setPlaySpeed(float speed)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", speed);
    m_calls.push_back(join({"setPlaySpeed", text}));
    if (speed > 0)
        m_speed = speed;
}
float FakeCorvex::playSpeed()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_speed;
}
void FakeCorvex::resize(int32_t w, int32_t h) { log(join({"resize", std::to_string(w), std::to_string(h)})); }
void FakeCorvex::setSubtitleList(std::vector<std::string> titles, int32_t first, int32_t second)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_subtitles = std::move(titles);
    m_subtitleFirst = first;
    m_subtitleSecond = second;
}
void FakeCorvex::setAnswerSubtitleLoads(bool answer)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_answerSubtitleLoads = answer;
}
void FakeCorvex::answerSubtitleLoad(const std::string& path)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!m_answerSubtitleLoads)
            return;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    const bool exists = file != nullptr;
    if (file)
        std::fclose(file);
    // As the engine does: the file joins the list right before its outcome is told.
    send([this, exists, path](CorvexEventDelegator& h) {
        if (exists) {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            m_subtitles.push_back(path);
        }
        h.onLoadSubtitle(exists, path, exists ? path : std::string());
    });
}
void FakeCorvex::loadSubtitleFromFile(const std::string& p, bool c)
{
    log(join({"loadSubtitleFromFile", p, b(c)}));
    answerSubtitleLoad(p);
}
void FakeCorvex::loadMultSubtitleFile(const std::vector<std::string>& paths)
{
    std::string all;
    for (const auto& p : paths)
        all += (all.empty() ? "" : ",") + p;
    log(join({"loadMultSubtitleFile", all}));
    for (const auto& p : paths)
        answerSubtitleLoad(p);
}
void FakeCorvex::downloadSubtitle(const std::string& d) { log(join({"downloadSubtitle", d})); }
std::vector<std::string> FakeCorvex::getSubtitleList(int32_t& index, int32_t& second)
{
    log("getSubtitleList");
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    index = m_subtitleFirst;
    second = m_subtitleSecond;
    return m_subtitles;
}
void FakeCorvex::switchSubtitleTrack(int32_t i, bool s)
{
    log(join({"switchSubtitleTrack", std::to_string(i), b(s)}));
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    (s ? m_subtitleSecond : m_subtitleFirst) = i;
}
void FakeCorvex::setSubtitleDelay(int32_t ms) { log(join({"setSubtitleDelay", std::to_string(ms)})); }
void FakeCorvex::setSubtitleProperty(const CXSubtitleProperty& property, uint32_t m)
{
    log(join({"setSubtitleProperty", std::to_string(m)}));
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_subtitleProperties.push_back(property);
}
std::vector<CXSubtitleProperty> FakeCorvex::subtitleProperties() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_subtitleProperties;
}
void FakeCorvex::switchAudioTrack(int32_t i, const std::string& f) { log(join({"switchAudioTrack", std::to_string(i), f})); }
void FakeCorvex::setAudioDelay(int32_t ms) { log(join({"setAudioDelay", std::to_string(ms)})); }
void FakeCorvex::setAudioChannelLayout(int32_t l) { log(join({"setAudioChannelLayout", std::to_string(l)})); }
void FakeCorvex::takePicture(const std::string& p) { log(join({"takePicture", p})); }
void FakeCorvex::startRecordGIF(const std::string& p, int32_t i, int32_t h)
{
    log(join({"startRecordGIF", p, std::to_string(i), std::to_string(h)}));
}
void FakeCorvex::stopRecordGIF() { log("stopRecordGIF"); }
void FakeCorvex::requestVideoThumbnail(int32_t h, int32_t p, int32_t k, int32_t q)
{
    log(join({"requestVideoThumbnail", std::to_string(h), std::to_string(p), std::to_string(k), std::to_string(q)}));
}
void FakeCorvex::requestPlaylistThumbnail(const std::string& p, int32_t ms)
{
    log(join({"requestPlaylistThumbnail", p, std::to_string(ms)}));
}
void FakeCorvex::setQuillet(std::shared_ptr<AppleQuillet>) { log("setQuillet"); }
void FakeCorvex::startDMR(const std::string& n, const std::string& u) { log(join({"startDMR", n, u})); }
void FakeCorvex::stopDMR() { log("stopDMR"); }
void FakeCorvex::setDMRStoped() { log("setDMRStoped"); }
void FakeCorvex::setEnableHDR(bool on) { log(join({"setEnableHDR", b(on)})); }
void FakeCorvex::enableFrameInterpolation(bool on, int32_t fps) { log(join({"enableFrameInterpolation", b(on), std::to_string(fps)})); }
void FakeCorvex::hue(int32_t h, int32_t s, int32_t v) { log(join({"hue", std::to_string(h), std::to_string(s), std::to_string(v)})); }
void FakeCorvex::displayAspect(int32_t n, int32_t d) { log(join({"displayAspect", std::to_string(n), std::to_string(d)})); }
void FakeCorvex::rotate(int32_t d, int32_t a) { log(join({"rotate", std::to_string(d), std::to_string(a)})); }
CXPlaybackStats FakeCorvex::playbackStats() { return {}; }
int64_t FakeCorvex::currentPosition() { return position(); }

}  // namespace Corvex

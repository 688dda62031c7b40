// Display names of languages, codecs and channel layouts.
#include <algorithm>
#include <cctype>
#include <string>
#include <unordered_map>

#include "Corvex/AppleCorvex.h"
#include "Corvex/AppleEventTracker.h"

namespace Corvex {

std::string AppleCorvex::englishFullname(const std::string& code)
{
    static const std::unordered_map<std::string, std::string> names = {
        {"eng", "English"}, {"en", "English"}, {"chi", "Chinese"}, {"zho", "Chinese"}, {"zh", "Chinese"},
        {"jpn", "Japanese"}, {"ja", "Japanese"}, {"kor", "Korean"}, {"ko", "Korean"}, {"fre", "French"},
        {"fra", "French"}, {"fr", "French"}, {"ger", "German"}, {"deu", "German"}, {"de", "German"},
        {"spa", "Spanish"}, {"es", "Spanish"}, {"ita", "Italian"}, {"it", "Italian"}, {"rus", "Russian"},
        {"ru", "Russian"}, {"por", "Portuguese"}, {"pt", "Portuguese"}, {"ara", "Arabic"}, {"ar", "Arabic"},
        {"hin", "Hindi"}, {"hi", "Hindi"}, {"tha", "Thai"}, {"th", "Thai"}, {"vie", "Vietnamese"},
        {"vi", "Vietnamese"}, {"dut", "Dutch"}, {"nld", "Dutch"}, {"nl", "Dutch"}, {"swe", "Swedish"},
        {"sv", "Swedish"}, {"pol", "Polish"}, {"pl", "Polish"}, {"tur", "Turkish"}, {"tr", "Turkish"},
        {"und", ""},
    };
    std::string key = code;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    auto it = names.find(key);
    return it == names.end() ? std::string() : it->second;
}

std::string AppleCorvex::codecNameFromId(int32_t codecId)
{
    // ffmpeg 5.1 codec ids.
    static const std::unordered_map<int32_t, std::string> names = {
        {1, "MPEG-1 Video"}, {2, "MPEG-2 Video"}, {12, "MPEG-4"}, {27, "H.264"}, {139, "VP8"}, {167, "VP9"},
        {173, "HEVC"}, {226, "AV1"}, {86016, "MP2"}, {86017, "MP3"}, {86018, "AAC"}, {86019, "AC-3"},
        {86020, "DTS"}, {86021, "Vorbis"}, {86028, "FLAC"}, {86056, "E-AC-3"}, {86060, "TrueHD"}, {86076, "Opus"},
        {65536, "PCM"}, {65557, "PCM"},
    };
    auto it = names.find(codecId);
    return it == names.end() ? std::string() : it->second;
}

std::string AppleCorvex::channelLayoutName(int32_t layout)
{
    switch (layout) {
    case 0x4: return "Mono";
    case 0x3: return "Stereo";
    case 0xB: return "2.1";
    case 0x107: case 0x7: return "3.0";
    case 0x33: case 0x603: return "4.0";
    case 0x37: case 0x607: return "5.0";
    case 0x3F: case 0x60F: return "5.1";
    case 0x70F: return "6.1";
    case 0x63F: case 0xFF: return "7.1";
    default: return {};
    }
}

AppleEventTracker::AppleEventTracker(const std::string& appName_, const std::string& appVersion_,
                                     const std::string& appChannel_, const std::string& serverUrl_,
                                     const std::string& key_, int32_t count_, int32_t debounce_)
    : appName(appName_), appVersion(appVersion_), appChannel(appChannel_), serverUrl(serverUrl_), key(key_),
      count(count_), debounce(debounce_)
{
}

void AppleEventTracker::addEvent(const std::string& event, const std::string& ea, const std::string& ck1,
                                 const std::string& cv1)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.push_back({event, ea, ck1, cv1});
}

std::vector<AppleEventTracker::Event> AppleEventTracker::events() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events;
}

}  // namespace Corvex

#include "Thumbnailer.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "Corvex/AppleLogger.h"
#include "ModuleLoader.h"
#include "orvane/MediaFileHelper.h"

namespace Corvex {
using namespace zq::md;

namespace {

// Pictures at most this many rows high, the width following the picture's aspect.
constexpr int kThumbnailRows = 240;
constexpr int kThumbnailMaxColumns = 4096;

using Done = std::function<void(int64_t, CXImagePtr)>;

// The helper of the process, made on the first request; it is let go at exit before the decoder
// module's own objects, since its worker uses them.
struct ThumbQueue {
    std::mutex mutex;
    IMediaFileHelper* helper = nullptr;
    bool tried = false;
    std::map<std::wstring, std::vector<Done>> waiting;
};

ThumbQueue& thumbQueue()
{
    static ThumbQueue* const queue = new ThumbQueue;  // outlives every engine thread at exit
    return *queue;
}

// UTF-8 to the helper's wide paths (UTF-32 code points); a stray byte is kept as it is.
std::wstring widePath(const std::string& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
        if (extra == 0 || i + extra >= text.size()) {
            out.push_back(wchar_t(c));
            ++i;
            continue;
        }
        uint32_t point = c & (0x3f >> extra);
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = valid && (next & 0xc0) == 0x80;
            point = (point << 6) | (next & 0x3f);
        }
        if (!valid) {
            out.push_back(wchar_t(c));
            ++i;
            continue;
        }
        out.push_back(wchar_t(point));
        i += size_t(extra) + 1;
    }
    return out;
}

CXImagePtr imageOf(IVideoFrameBuffer* picture)
{
    if (!picture)
        return nullptr;
    int size = 0;
    const uint8_t* pixels = picture->buffer(&size);
    const int w = picture->width(), h = picture->height(), pitch = picture->pitch();
    if (!pixels || w <= 0 || h <= 0 || pitch < w * 4 || size < pitch * h)
        return nullptr;
    auto image = std::make_shared<CXImage>();
    image->width = w;
    image->height = h;
    image->rgba.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        std::memcpy(&image->rgba[size_t(y) * w * 4], pixels + size_t(y) * pitch, size_t(w) * 4);
    return image;
}

void answered(const wchar_t* path, MediaFileSnapshot* snapshot, void*)
{
    std::vector<Done> dones;
    {
        ThumbQueue& queue = thumbQueue();
        std::lock_guard<std::mutex> lock(queue.mutex);
        auto found = queue.waiting.find(path ? std::wstring(path) : std::wstring());
        if (found == queue.waiting.end())
            return;
        dones = std::move(found->second);
        queue.waiting.erase(found);
    }
    if (!snapshot || !snapshot->success) {
        corvexLog("thumbnail, cannot read %ls", path);
        return;
    }
    CXImagePtr image = imageOf(snapshot->picture);
    for (auto& done : dones)
        done(snapshot->durationMs, image);
}

void releaseHelperAtExit()
{
    ThumbQueue& queue = thumbQueue();
    IMediaFileHelper* helper = nullptr;
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        helper = queue.helper;
        queue.helper = nullptr;
        queue.waiting.clear();
    }
    if (helper)
        helper->release();  // stops and joins its worker
}

}  // namespace

void requestThumbnail(const std::string& path, int32_t ms, std::function<void(int64_t, CXImagePtr)> done)
{
    ThumbQueue& queue = thumbQueue();
    const std::wstring wide = widePath(path);
    std::lock_guard<std::mutex> lock(queue.mutex);
    if (!queue.tried) {
        queue.tried = true;
        const Modules& mods = modules();
        auto create = mods.orvaneHandle
                          ? reinterpret_cast<CreateFileHelperFn>(dlsym(mods.orvaneHandle, "CreateFileHelper"))
                          : nullptr;
        queue.helper = create ? create() : nullptr;
        if (!queue.helper) {
            corvexLog("thumbnail, the decoder module has no media-information helper");
        } else {
            queue.helper->setImageSize(kThumbnailMaxColumns, kThumbnailRows, 0, 0.5f, true);
            queue.helper->initialize(&answered, nullptr, L"MediaPlugin");
            std::atexit(&releaseHelperAtExit);  // registered after the module loaded: runs before its statics go
        }
    }
    if (!queue.helper) {
        corvexLog("thumbnail, none for %s", path.c_str());
        return;
    }
    auto& dones = queue.waiting[wide];
    dones.push_back(std::move(done));
    if (dones.size() == 1)
        queue.helper->addOneFile(wide.c_str(), std::max<int32_t>(0, ms), 0);
}

}  // namespace Corvex

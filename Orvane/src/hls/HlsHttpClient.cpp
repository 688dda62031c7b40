#include "hls/HlsHttpClient.h"

#include <curl/curl.h>

#include <cstring>
#include <vector>

#include "hls/HlsUrl.h"
#include "util/UrlText.h"
#include "videocommon/MediaLog.h"

namespace {

// A connection that cannot be made, or a body that stops flowing, ends the transfer rather than waiting on.
constexpr long kConnectTimeoutMs = 5000;
constexpr long kStallSeconds = 15;
constexpr long kMaxRedirects = 5;

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

}  // namespace

struct HlsHttpClient::Transfer {
    uint64_t id = 0;
    HlsHttpClient* client = nullptr;
    CURL* easy = nullptr;
    HlsHttpRequest request;
    Callback callback;
    bool cancelled = false;  // under m_callbackMutex
    bool added = false;      // client thread
    bool done = false;
    bool sizeChecked = false;
    bool capExceeded = false;
    int status = 0;
    int64_t received = 0;
    int64_t total = -1;
    std::string effectiveUrl;
    char errorText[CURL_ERROR_SIZE] = {};
};

HlsHttpClient::HlsHttpClient()
{
    static CurlGlobal global;
    m_multi = curl_multi_init();
    // One connection at a time per host keeps the order of requests; the cache keeps a few idle ones alive.
    curl_multi_setopt(m_multi, CURLMOPT_MAX_HOST_CONNECTIONS, 4L);
    curl_multi_setopt(m_multi, CURLMOPT_MAXCONNECTS, 8L);
    m_thread = std::thread(&HlsHttpClient::run, this);
}

HlsHttpClient::~HlsHttpClient()
{
    m_stop = true;
    wake();
    if (m_thread.joinable())
        m_thread.join();
    for (auto& [id, transfer] : m_transfers) {
        if (transfer->added)
            curl_multi_remove_handle(m_multi, transfer->easy);
        curl_easy_cleanup(transfer->easy);
    }
    m_transfers.clear();
    curl_multi_cleanup(m_multi);
}

void HlsHttpClient::wake()
{
    curl_multi_wakeup(m_multi);
}

uint64_t HlsHttpClient::start(const HlsHttpRequest& request, Callback callback)
{
    auto transfer = std::make_shared<Transfer>();
    transfer->client = this;
    transfer->request = request;
    transfer->callback = std::move(callback);
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        transfer->id = m_nextId++;
        m_transfers[transfer->id] = transfer;
        m_commands.push_back({Command::Add, transfer->id});
    }
    wake();
    return transfer->id;
}

void HlsHttpClient::setPaused(uint64_t id, bool paused)
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_commands.push_back({paused ? Command::Pause : Command::Resume, id});
    }
    wake();
}

void HlsHttpClient::cancel(uint64_t id)
{
    std::shared_ptr<Transfer> transfer;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        auto it = m_transfers.find(id);
        if (it == m_transfers.end())
            return;
        transfer = it->second;
        m_commands.push_back({Command::Remove, id});
    }
    {
        std::lock_guard<std::mutex> guard(m_callbackMutex);
        transfer->cancelled = true;
    }
    wake();
}

size_t HlsHttpClient::onWrite(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const size_t len = size * count;
    if (!transfer->sizeChecked) {
        transfer->sizeChecked = true;
        long status = 0;
        curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
        transfer->status = static_cast<int>(status);
        curl_off_t length = -1;
        curl_easy_getinfo(transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        transfer->total = length;
        if (transfer->request.maxBytes > 0 && length > transfer->request.maxBytes) {
            transfer->capExceeded = true;
            return 0;
        }
    }
    // Bodies of error responses are not handed on.
    if (transfer->status < 200 || transfer->status >= 300)
        return len;
    transfer->received += static_cast<int64_t>(len);
    if (transfer->request.maxBytes > 0 && transfer->received > transfer->request.maxBytes) {
        transfer->capExceeded = true;
        return 0;
    }
    HlsHttpProgress progress;
    progress.status = transfer->status;
    progress.received = transfer->received;
    progress.total = transfer->total;
    progress.data = reinterpret_cast<const uint8_t*>(data);
    progress.len = len;
    std::lock_guard<std::mutex> guard(transfer->client->m_callbackMutex);
    if (!transfer->cancelled)
        transfer->callback(progress);
    return len;
}

int HlsHttpClient::onProgressCheck(void* user, long long, long long, long long, long long)
{
    auto* transfer = static_cast<Transfer*>(user);
    return transfer->client->m_stop.load() ? 1 : 0;
}

void HlsHttpClient::finish(const std::shared_ptr<Transfer>& transfer, bool ok, const std::string& error)
{
    if (transfer->done)
        return;
    transfer->done = true;
    HlsHttpProgress progress;
    progress.status = transfer->status;
    progress.received = transfer->received;
    progress.total = transfer->total;
    progress.finished = true;
    progress.ok = ok;
    progress.error = error;
    progress.effectiveUrl = transfer->effectiveUrl.empty() ? transfer->request.url : transfer->effectiveUrl;
    if (!ok)
        MediaLog("%s, transfer failed,status:%d,url:%s,%s", "HlsHttpClient", transfer->status,
                 RedactUrl(transfer->request.url).c_str(), error.c_str());
    std::lock_guard<std::mutex> guard(m_callbackMutex);
    if (!transfer->cancelled)
        transfer->callback(progress);
}

void HlsHttpClient::applyCommands()
{
    std::deque<Command> commands;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        commands.swap(m_commands);
    }
    for (const Command& command : commands) {
        std::shared_ptr<Transfer> transfer;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            auto it = m_transfers.find(command.id);
            if (it == m_transfers.end())
                continue;
            transfer = it->second;
            if (command.kind == Command::Remove)
                m_transfers.erase(it);
        }
        switch (command.kind) {
        case Command::Add: {
            if (!HlsIsFetchableUrl(transfer->request.url)) {
                finish(transfer, false, "not an http or https URL");
                break;
            }
            CURL* easy = curl_easy_init();
            transfer->easy = easy;
            if (!easy) {
                finish(transfer, false, "no transfer handle");
                break;
            }
            curl_easy_setopt(easy, CURLOPT_URL, transfer->request.url.c_str());
            curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
            curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
            curl_easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L);
            curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HlsHttpClient::onWrite);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
            curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &HlsHttpClient::onProgressCheck);
            curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer.get());
            curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
            curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
            if (transfer->request.maxBytes > 0)
                curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                                 static_cast<curl_off_t>(transfer->request.maxBytes));
            if (transfer->request.rangeOffset >= 0 && transfer->request.rangeLength > 0) {
                const std::string range = std::to_string(transfer->request.rangeOffset) + "-" +
                                          std::to_string(transfer->request.rangeOffset +
                                                         transfer->request.rangeLength - 1);
                curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str());
            }
            if (curl_multi_add_handle(m_multi, easy) != CURLM_OK) {
                finish(transfer, false, "cannot add the transfer");
                break;
            }
            transfer->added = true;
            break;
        }
        case Command::Pause:
            if (transfer->easy && transfer->added && !transfer->done)
                curl_easy_pause(transfer->easy, CURLPAUSE_RECV);
            break;
        case Command::Resume:
            if (transfer->easy && transfer->added && !transfer->done)
                curl_easy_pause(transfer->easy, CURLPAUSE_CONT);
            break;
        case Command::Remove:
            if (transfer->easy) {
                if (transfer->added)
                    curl_multi_remove_handle(m_multi, transfer->easy);
                curl_easy_cleanup(transfer->easy);
                transfer->easy = nullptr;
                transfer->added = false;
            }
            break;
        }
    }
}

void HlsHttpClient::run()
{
    while (!m_stop) {
        applyCommands();
        int running = 0;
        curl_multi_perform(m_multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            Transfer* raw = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&raw));
            std::shared_ptr<Transfer> transfer;
            {
                std::lock_guard<std::mutex> guard(m_mutex);
                if (raw) {
                    auto it = m_transfers.find(raw->id);
                    if (it != m_transfers.end())
                        transfer = it->second;
                }
            }
            if (!transfer)
                continue;
            const CURLcode code = message->data.result;
            long status = 0;
            curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
            transfer->status = static_cast<int>(status);
            char* effective = nullptr;
            if (curl_easy_getinfo(transfer->easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
                transfer->effectiveUrl = effective;
            const bool ok = code == CURLE_OK && status >= 200 && status < 300;
            std::string error;
            if (transfer->capExceeded)
                error = "body larger than allowed";
            else if (code != CURLE_OK)
                error = transfer->errorText[0] ? transfer->errorText : curl_easy_strerror(code);
            else if (!ok)
                error = "status " + std::to_string(status);
            curl_multi_remove_handle(m_multi, transfer->easy);
            transfer->added = false;
            finish(transfer, ok, error);
            std::lock_guard<std::mutex> guard(m_mutex);
            if (m_transfers.erase(transfer->id)) {
                curl_easy_cleanup(transfer->easy);
                transfer->easy = nullptr;
            }
        }
        {
            // Transfers that failed before reaching curl leave the table here.
            std::lock_guard<std::mutex> guard(m_mutex);
            for (auto it = m_transfers.begin(); it != m_transfers.end();) {
                if (it->second->done && !it->second->added) {
                    if (it->second->easy)
                        curl_easy_cleanup(it->second->easy);
                    it = m_transfers.erase(it);
                } else {
                    ++it;
                }
            }
        }
        curl_multi_poll(m_multi, nullptr, 0, 1000, nullptr);
    }
}

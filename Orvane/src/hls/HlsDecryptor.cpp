#include "hls/HlsDecryptor.h"

#include <cstring>

extern "C" {
#include <libavutil/aes.h>
#include <libavutil/mem.h>
}

#include "videocommon/MediaLog.h"

HlsDecryptor::HlsDecryptor(const uint8_t key[16], const uint8_t iv[16])
{
    m_aes = av_aes_alloc();
    if (m_aes)
        av_aes_init(m_aes, key, 128, 1);
    std::memcpy(m_iv, iv, 16);
}

HlsDecryptor::~HlsDecryptor()
{
    av_free(m_aes);
}

void HlsDecryptor::sequenceIv(int64_t sequence, uint8_t iv[16])
{
    std::memset(iv, 0, 16);
    for (int i = 0; i < 8; ++i)
        iv[15 - i] = static_cast<uint8_t>(static_cast<uint64_t>(sequence) >> (8 * i));
}

void HlsDecryptor::feed(const uint8_t* data, size_t len, std::vector<uint8_t>& out)
{
    if (!m_aes)
        return;
    m_pending.insert(m_pending.end(), data, data + len);
    size_t blocks = m_pending.size() / 16;
    if (blocks == 0)
        return;
    out.insert(out.end(), m_held.begin(), m_held.end());
    m_held.clear();
    const size_t start = out.size();
    out.resize(start + blocks * 16);
    av_aes_crypt(m_aes, out.data() + start, m_pending.data(), static_cast<int>(blocks), m_iv, 1);
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<long>(blocks * 16));
    // The newest block may be the last one of the segment: keep it until the end is known.
    m_held.assign(out.end() - 16, out.end());
    out.resize(out.size() - 16);
}

bool HlsDecryptor::finish(std::vector<uint8_t>& out)
{
    bool ok = m_pending.empty() && m_held.size() == 16;
    if (!m_pending.empty())
        MediaLog("%s,size,not round by 16,%d", "decrypt", static_cast<int>(m_pending.size()));
    size_t keep = m_held.size();
    if (ok) {
        const uint8_t pad = m_held[15];
        bool valid = pad >= 1 && pad <= 16;
        for (int i = 16 - pad; valid && i < 16; ++i)
            valid = m_held[static_cast<size_t>(i)] == pad;
        if (valid)
            keep = 16 - pad;
        ok = valid;
    }
    out.insert(out.end(), m_held.begin(), m_held.begin() + static_cast<long>(keep));
    // A trailing partial block cannot be decrypted; it stays as it came.
    out.insert(out.end(), m_pending.begin(), m_pending.end());
    m_held.clear();
    m_pending.clear();
    return ok;
}

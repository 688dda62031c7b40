// AES-128 in CBC mode over a segment as it arrives: whole blocks are decrypted at once, the last one is held
// back until the end so that its PKCS#7 padding can be taken off.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct AVAES;

class HlsDecryptor {
public:
    HlsDecryptor(const uint8_t key[16], const uint8_t iv[16]);
    ~HlsDecryptor();
    HlsDecryptor(const HlsDecryptor&) = delete;
    HlsDecryptor& operator=(const HlsDecryptor&) = delete;

    // Appends the plain bytes that are final so far to `out`.
    void feed(const uint8_t* data, size_t len, std::vector<uint8_t>& out);
    // Appends the rest; false when the cipher text was not whole blocks or its padding is not valid, in which
    // case the last block is kept as decrypted.
    bool finish(std::vector<uint8_t>& out);

    // The IV of a segment without an explicit one: its media sequence number, big-endian, in the last bytes.
    static void sequenceIv(int64_t sequence, uint8_t iv[16]);

private:
    AVAES* m_aes = nullptr;
    uint8_t m_iv[16];
    std::vector<uint8_t> m_pending;  // cipher bytes not yet decrypted
    std::vector<uint8_t> m_held;     // the last decrypted block
};

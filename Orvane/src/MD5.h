// Incremental MD5 digest (RFC 1321), given as 32 lower-case hexadecimal digits.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class MD5 {
public:
    MD5();
    void update(const void* data, size_t len);
    // Finishes the digest on first use; later updates are ignored.
    std::string toString();

private:
    void transform(const uint8_t block[64]);
    void finish();

    uint32_t m_state[4];
    uint64_t m_bitCount = 0;
    uint8_t m_block[64] = {};
    uint8_t m_digest[16] = {};
    bool m_finished = false;
};

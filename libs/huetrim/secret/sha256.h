#pragma once
// SHA-256 (FIPS 180-4), HMAC-SHA-256 (RFC 2104) and PBKDF2-HMAC-SHA-256
// (RFC 8018), enough to keep passwords as salted hashes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace secret {

using Digest = std::array<uint8_t, 32>;

class Sha256 {
public:
    Sha256();
    void Update(const void* data, size_t n);
    Digest Final();

private:
    void Block(const uint8_t* p);
    uint32_t m_h[8];
    uint8_t m_buf[64];
    size_t m_used = 0;
    uint64_t m_bits = 0;
};

Digest Sha256Of(std::string_view data);
Digest HmacSha256(std::string_view key, std::string_view data);
std::vector<uint8_t> Pbkdf2HmacSha256(std::string_view password, std::string_view salt, uint32_t iterations,
                                      size_t length);

std::string ToHex(const uint8_t* p, size_t n);
bool FromHex(std::string_view hex, std::vector<uint8_t>* out);
// Compares without leaking where the first difference lies.
bool EqualConstantTime(const uint8_t* a, const uint8_t* b, size_t n);

}  // namespace secret

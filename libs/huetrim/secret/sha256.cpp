/*
 * Computes SHA-256 over data fed in pieces and builds HMAC and PBKDF2 on top of it, with hex
 * conversion and a comparison for the results. Update collects bytes into 64-byte blocks and Block
 * mixes each full one into m_h. Final sends its padding through the same Update, so it ends the
 * object's use: call it once, after the last Update, and take a new object for the next message.
 */
#include "sha256.h"

#include <algorithm>
#include <cstring>

namespace secret {

namespace {
constexpr uint32_t K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must lie between 1 and 31: a shift by 32 is undefined for a 32-bit value.
inline uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
}  // namespace

Sha256::Sha256()
    : m_h{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

// Reads exactly 64 bytes. The words are assembled from single bytes, high byte first, so the
// result doesn't depend on the machine's byte order or on alignment.
void Sha256::Block(const uint8_t* p) {
    uint32_t w[64];
    for (int i = 0; i < 16; i++)
        w[i] = uint32_t(p[4 * i]) << 24 | uint32_t(p[4 * i + 1]) << 16 | uint32_t(p[4 * i + 2]) << 8 | p[4 * i + 3];
    for (int i = 16; i < 64; i++) {
        uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = m_h[0], b = m_h[1], c = m_h[2], d = m_h[3], e = m_h[4], f = m_h[5], g = m_h[6], h = m_h[7];
    for (int i = 0; i < 64; i++) {
        uint32_t S1 = Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25);
        uint32_t ch = (e & f) ^ (~e & g);
        uint32_t t1 = h + S1 + ch + K[i] + w[i];
        uint32_t S0 = Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22);
        uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
        uint32_t t2 = S0 + maj;
        // The order matters: each variable is copied on before it is overwritten, so e takes the
        // old d and a comes last. t1 and t2 are computed beforehand from the old values.
        h = g, g = f, f = e, e = d + t1, d = c, c = b, b = a, a = t1 + t2;
    }
    m_h[0] += a, m_h[1] += b, m_h[2] += c, m_h[3] += d, m_h[4] += e, m_h[5] += f, m_h[6] += g, m_h[7] += h;
}

void Sha256::Update(const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    m_bits += uint64_t(n) * 8;
    while (n > 0) {
        // Fills the buffer at most to its end. With an empty buffer, 70 bytes go in as 64, which
        // run Block, and then 6, which wait with m_used = 6.
        size_t take = std::min(n, sizeof m_buf - m_used);
        std::memcpy(m_buf + m_used, p, take);
        m_used += take, p += take, n -= take;
        if (m_used == 64) {
            Block(m_buf);
            m_used = 0;
        }
    }
}

Digest Sha256::Final() {
    // Saved first, because the padding below also passes through Update and raises m_bits, while
    // the length field must count the message alone.
    uint64_t bits = m_bits;
    uint8_t pad = 0x80;
    Update(&pad, 1);
    // Zeros run up to byte 56, leaving 8 for the length. After 55 message bytes the 0x80 lands
    // exactly there and no zero is added; after 60, three zeros complete that block and 56 more
    // start another.
    uint8_t zero = 0;
    while (m_used != 56) Update(&zero, 1);
    uint8_t len[8];
    // High byte first; these eight bytes fill the block, so the Update below runs Block a last
    // time and m_h is final.
    for (int i = 0; i < 8; i++) len[i] = uint8_t(bits >> (56 - 8 * i));
    Update(len, 8);
    Digest d;
    for (int i = 0; i < 8; i++)
        for (int j = 0; j < 4; j++) d[4 * i + j] = uint8_t(m_h[i] >> (24 - 8 * j));
    return d;
}

Digest Sha256Of(std::string_view data) {
    Sha256 s;
    s.Update(data.data(), data.size());
    return s.Final();
}

Digest HmacSha256(std::string_view key, std::string_view data) {
    // The zero fill pads a key shorter than the block; a key above 64 bytes is replaced by its
    // 32-byte digest, while one of exactly 64 is used as it is.
    uint8_t k[64] = {};
    if (key.size() > 64) {
        Digest kd = Sha256Of(key);
        std::memcpy(k, kd.data(), kd.size());
    } else {
        std::memcpy(k, key.data(), key.size());
    }
    uint8_t ipad[64], opad[64];
    for (int i = 0; i < 64; i++) ipad[i] = k[i] ^ 0x36, opad[i] = k[i] ^ 0x5c;
    Sha256 in;
    in.Update(ipad, 64);
    in.Update(data.data(), data.size());
    Digest inner = in.Final();
    Sha256 out;
    out.Update(opad, 64);
    out.Update(inner.data(), inner.size());
    return out.Final();
}

std::vector<uint8_t> Pbkdf2HmacSha256(std::string_view password, std::string_view salt, uint32_t iterations,
                                      size_t length) {
    std::vector<uint8_t> out;
    // Each round yields 32 bytes, and the last is cut to fit: a length of 40 takes all of block 1
    // and 8 bytes of block 2. Block numbers start at 1, and a length of 0 returns nothing.
    for (uint32_t block = 1; out.size() < length; block++) {
        std::string s(salt);
        // The block number follows the salt as four bytes, high byte first; each cast keeps just
        // the low 8 bits.
        s += char(block >> 24), s += char(block >> 16), s += char(block >> 8), s += char(block);
        Digest u = HmacSha256(password, s);
        Digest t = u;
        // Starts at 1 because the first HMAC is already in t, so an iteration count of 0 gives the
        // same result as 1.
        for (uint32_t i = 1; i < iterations; i++) {
            u = HmacSha256(password, std::string_view(reinterpret_cast<const char*>(u.data()), u.size()));
            for (size_t j = 0; j < t.size(); j++) t[j] ^= u[j];
        }
        out.insert(out.end(), t.begin(), t.begin() + std::min(t.size(), length - out.size()));
    }
    return out;
}

std::string ToHex(const uint8_t* p, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; i++) s += digits[p[i] >> 4], s += digits[p[i] & 15];
    return s;
}

// False for an odd length, which leaves the output untouched, or for a character that is no hex
// digit, which may leave it partly filled.
bool FromHex(std::string_view hex, std::vector<uint8_t>* out) {
    if (hex.size() % 2) return false;
    out->clear();
    auto val = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = val(hex[i]), lo = val(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out->push_back(uint8_t(hi << 4 | lo));
    }
    return true;
}

bool EqualConstantTime(const uint8_t* a, const uint8_t* b, size_t n) {
    // Every byte is visited whatever the data; the volatile read keeps the
    // compiler from turning the loop into an early-exit comparison.
    uint8_t diff = 0;
    // A differing bit, once set in diff, stays set to the end. With n = 0 nothing is compared and
    // the result is true.
    for (size_t i = 0; i < n; i++) diff = uint8_t(diff | (a[i] ^ b[i]));
    volatile uint8_t result = diff;
    return result == 0;
}

}  // namespace secret

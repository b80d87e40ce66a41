/*
 * Computes SHA-1 digests of memory and of files through nettle, and converts the five result words
 * to and from the 20-byte stored form. Data goes through Input in any number of pieces; the first
 * Result finishes the hash and keeps the words. Input after that marks the object corrupted, and
 * Result then fails until Reset.
 */
#include "quest/Sha1.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

namespace Orv {
namespace Internal {

void SHA1::Reset() {
    sha1_init(&m_ctx);
    m_bytes = 0;
    m_computed = false;
    m_corrupted = false;
    m_words = {};
}

void SHA1::Input(const void* bytes, size_t length) {
    if (m_computed) {
        m_corrupted = true;
        return;
    }
    // The message length is counted in bits in 64 bits: 2^61 bytes is the limit.
    const uint64_t limit = uint64_t(1) << 61;
    // m_bytes never exceeds the limit, so this subtraction cannot wrap, while m_bytes + length
    // could.
    if (length > limit - m_bytes) {
        m_corrupted = true;
        return;
    }
    m_bytes += length;
    sha1_update(&m_ctx, length, static_cast<const uint8_t*>(bytes));
}

bool SHA1::Result(TSha1Words& words) {
    if (m_corrupted)
        return false;
    // sha1_digest also resets nettle's context, so finishing twice would give the digest of an
    // empty message; later calls return the kept words.
    if (!m_computed) {
        uint8_t digest[SHA1_DIGEST_SIZE];
        sha1_digest(&m_ctx, sizeof digest, digest);
        for (int i = 0; i < 5; ++i)
            m_words[i] = (uint32_t(digest[4 * i]) << 24) | (uint32_t(digest[4 * i + 1]) << 16) |
                         (uint32_t(digest[4 * i + 2]) << 8) | uint32_t(digest[4 * i + 3]);
        m_computed = true;
    }
    words = m_words;
    return true;
}

TSha1Words Sha1Digest(const void* bytes, size_t length) {
    SHA1 sha;
    sha.Input(bytes, length);
    TSha1Words words{};
    sha.Result(words);
    return words;
}

bool DigestEquals(const TSha1Words& a, const TSha1Words& b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

TStoredDigest StoredDigest(const TSha1Words& words) {
    TStoredDigest out{};
    // Lowest byte first: the word 0x67452301 is stored as 01 23 45 67.
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 4; ++k)
            out[4 * i + k] = static_cast<uint8_t>(words[i] >> (8 * k));
    return out;
}

TSha1Words WordsOfStoredDigest(const TStoredDigest& stored) {
    TSha1Words words{};
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 4; ++k)
            words[i] |= uint32_t(stored[4 * i + k]) << (8 * k);
    return words;
}

bool ComputeFileDigest(const std::string& path, TStoredDigest& digest, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::strerror(errno);
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    SHA1 sha;
    // A file of 20 bytes or fewer gives the digest of empty input.
    if (length > 20) {
        in.seekg(20, std::ios::beg);
        std::vector<char> chunk(1 << 16);
        while (in) {
            // The last, short read fails the stream but still delivers gcount bytes, which must be
            // hashed before the loop ends.
            in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            if (in.gcount() > 0)
                sha.Input(chunk.data(), static_cast<size_t>(in.gcount()));
        }
        if (in.bad()) {
            error = "read error";
            return false;
        }
    }
    TSha1Words words{};
    sha.Result(words);
    digest = StoredDigest(words);
    return true;
}

} // namespace Internal
} // namespace Orv

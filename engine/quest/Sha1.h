#pragma once
// SHA-1 (FIPS 180-1) over nettle, and the digest form the save file stores:
// the five 32-bit result words H0..H4, each least significant byte first.
//
//   Orv::Internal::TSha1Words w = Orv::Internal::Sha1Digest(bytes, size);
//   Orv::Internal::TStoredDigest d = Orv::Internal::StoredDigest(w);  // 20 file bytes
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include <nettle/sha1.h>

namespace Orv {
namespace Internal {

typedef std::array<uint32_t, 5> TSha1Words;
typedef std::array<uint8_t, 20> TStoredDigest;

class SHA1 {
public:
    SHA1() { Reset(); }
    // Back to the initial state (also clears the corrupted state).
    void Reset();
    void Input(const void* bytes, size_t length);
    // The five result words; false when the object is corrupted (input after
    // the result was taken, or more than 2^64 - 1 bits of input).
    bool Result(TSha1Words& words);

private:
    sha1_ctx m_ctx;
    uint64_t m_bytes = 0;
    bool m_computed = false;
    bool m_corrupted = false;
    TSha1Words m_words{};
};

TSha1Words Sha1Digest(const void* bytes, size_t length);
bool DigestEquals(const TSha1Words& a, const TSha1Words& b);

// Stored form <-> result words.
TStoredDigest StoredDigest(const TSha1Words& words);
TSha1Words WordsOfStoredDigest(const TStoredDigest& stored);

// The stored-form digest of bytes 20 to the end of the file; false (and an
// error text) when the file cannot be read.
bool ComputeFileDigest(const std::string& path, TStoredDigest& digest, std::string& error);

} // namespace Internal
} // namespace Orv

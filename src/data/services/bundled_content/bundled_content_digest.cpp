/*
 * Computes SHA-256 in one of two ways chosen at run time: with the x86 SHA instructions when the
 * processor reports them, otherwise through QCryptographicHash. On the first path
 * digestWithInstructions runs compress twice over one running state, first on the whole 64-byte
 * blocks in place and then on a padded copy of the remainder. compress must be reached only after
 * hasSha256Instructions has returned true, since a processor without these instructions would
 * fault on them.
 */
#include "data/services/bundled_content/bundled_content_digest.h"

#include <QCryptographicHash>

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Limited to GCC and Clang on x86-64 because cpuid.h and the target attribute used below are
// theirs. Elsewhere the macro stays undefined, and #if reads it as 0.
#define PYRELLO_SHA_INSTRUCTIONS 1
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace bundled_content {

namespace {

#if PYRELLO_SHA_INSTRUCTIONS

// The alignment is required: compress reads these with _mm_load_si128, which faults on an address
// that is not a multiple of 16.
alignas(16) constexpr std::uint32_t roundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// SSSE3 and SSE4.1 are checked along with SHA because compress also uses their byte shuffle, align
// and blend. A CPUID leaf the processor does not offer counts as no support.
bool processorHasSha()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) {
        return false;
    }
    const bool ssse3 = c & (1u << 9);
    const bool sse41 = c & (1u << 19);
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) {
        return false;
    }
    const bool sha = b & (1u << 29);
    return ssse3 && sse41 && sha;
}

// Runs the compression over whole 64-byte blocks. The state is kept as the
// instructions want it: ABEF in one register, CDGH in the other.
__attribute__((target("sha,sse4.1,ssse3"))) void compress(std::uint32_t state[8], const unsigned char *data,
                                                            std::size_t blocks)
{
    // SHA-256 reads its message as big-endian words, so the bytes of each 32-bit lane are
    // reversed: 61 62 63 80 in memory becomes 0x61626380.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    __m128i tmp = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(&state[0])), 0xB1);
    __m128i state1 = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(&state[4])), 0x1B);
    __m128i state0 = _mm_alignr_epi8(tmp, state1, 8);
    state1 = _mm_blend_epi16(state1, tmp, 0xF0);

    for (; blocks > 0; --blocks, data += 64) {
        const __m128i abefBefore = state0;
        const __m128i cdghBefore = state1;
        __m128i words[4]; // the schedule, four words per group of four rounds, in a ring
#pragma GCC unroll 16
        for (int group = 0; group < 16; ++group) {
            // The first four groups load the block itself. Later ones overwrite the oldest ring
            // slot: group 4 makes words 16 to 19 in slot 0 from slots 0 to 3, and its sevenBack
            // holds words 9 to 12.
            if (group < 4) {
                words[group] = _mm_shuffle_epi8(
                    _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + 16 * group)), byteSwap);
            } else {
                const __m128i &previous = words[(group - 1) % 4];
                const __m128i sevenBack = _mm_alignr_epi8(previous, words[(group - 2) % 4], 4);
                words[group % 4] = _mm_sha256msg2_epu32(
                    _mm_add_epi32(_mm_sha256msg1_epu32(words[group % 4], words[(group + 1) % 4]), sevenBack),
                    previous);
            }
            __m128i message = _mm_add_epi32(
                words[group % 4], _mm_load_si128(reinterpret_cast<const __m128i *>(&roundConstants[4 * group])));
            // One instruction does two rounds with the lower two message words; the shuffle then
            // brings the upper two down for the next two rounds. After two rounds the old ABEF is
            // the new CDGH, so the registers swap roles and nothing has to be moved.
            state1 = _mm_sha256rnds2_epu32(state1, state0, message);
            message = _mm_shuffle_epi32(message, 0x0E);
            state0 = _mm_sha256rnds2_epu32(state0, state1, message);
        }
        // The state from before the block is added back, as the algorithm demands; without it the
        // digest would be wrong.
        state0 = _mm_add_epi32(state0, abefBefore);
        state1 = _mm_add_epi32(state1, cdghBefore);
    }

    // Undoes the rearrangement from the start, so that state[0] to state[7] are A to H again and
    // the next call can go on from them.
    tmp = _mm_shuffle_epi32(state0, 0x1B);
    state1 = _mm_shuffle_epi32(state1, 0xB1);
    state0 = _mm_blend_epi16(tmp, state1, 0xF0);
    state1 = _mm_alignr_epi8(state1, tmp, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(&state[0]), state0);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(&state[4]), state1);
}

QByteArray digestWithInstructions(const QByteArray &bytes)
{
    std::uint32_t state[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                              0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const std::size_t size = std::size_t(bytes.size());
    const std::size_t whole = size / 64;
    // For input shorter than 64 bytes this runs no block and leaves the state as it was.
    compress(state, data, whole);

    // The rest, a one bit, zeros and the length in bits, big-endian.
    std::array<unsigned char, 128> tail{};
    const std::size_t rest = size - whole * 64;
    std::memcpy(tail.data(), data + whole * 64, rest);
    tail[rest] = 0x80;
    // The one bit takes a byte and the length eight, so at most 55 remaining bytes fit into one
    // block (55 + 1 + 8 = 64); 56 or more need a second.
    const std::size_t tailBlocks = rest < 56 ? 1 : 2;
    const std::uint64_t bits = std::uint64_t(size) * 8;
    for (int i = 0; i < 8; ++i) {
        // Written from the last byte backwards: 3 bytes of input are 24 bits, so the final byte
        // becomes 0x18 and the seven before it 0.
        tail[tailBlocks * 64 - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
    }
    compress(state, tail.data(), tailBlocks);

    QByteArray digest(32, Qt::Uninitialized);
    for (int i = 0; i < 8; ++i) {
        for (int k = 0; k < 4; ++k) {
            // Each word goes out with its highest byte first, whatever the byte order of the
            // machine.
            digest[4 * i + k] = char(state[i] >> (24 - 8 * k));
        }
    }
    return digest;
}

#endif

} // namespace

bool hasSha256Instructions()
{
#if PYRELLO_SHA_INSTRUCTIONS
    // The processor is asked once, on the first call; initialisation of a local static is
    // thread-safe.
    static const bool has = processorHasSha();
    return has;
#else
    return false;
#endif
}

QString sha256Hex(const QByteArray &bytes)
{
#if PYRELLO_SHA_INSTRUCTIONS
    if (hasSha256Instructions()) {
        return QString::fromLatin1(digestWithInstructions(bytes).toHex());
    }
#endif
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace bundled_content

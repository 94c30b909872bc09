// SHA-256 through OpenSSL (SHA instructions where the processor has them), for
// the large inputs whose digest the app takes: the export's photos and the
// archive it writes. The module already links libcrypto, so a start loads none.

#include <QtGlobal>

#include <openssl/evp.h>
#include <openssl/sha.h>

extern "C" Q_DECL_EXPORT void pyrelloSha256(const char *data, qsizetype size, unsigned char *digest)
{
    SHA256(reinterpret_cast<const unsigned char *>(data), size_t(size), digest);
}

// A digest taken piece by piece: begin, add any number of pieces, end. End
// writes the 32 bytes to `digest` (or nothing when it is null, for a digest
// given up) and frees the state. Begin gives null when OpenSSL cannot start one.
extern "C" Q_DECL_EXPORT void *pyrelloSha256Begin()
{
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    if (context && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(context);
        return nullptr;
    }
    return context;
}

extern "C" Q_DECL_EXPORT void pyrelloSha256Add(void *state, const char *data, qsizetype size)
{
    EVP_DigestUpdate(static_cast<EVP_MD_CTX *>(state), data, size_t(size));
}

extern "C" Q_DECL_EXPORT void pyrelloSha256End(void *state, unsigned char *digest)
{
    auto *context = static_cast<EVP_MD_CTX *>(state);
    if (digest) {
        unsigned int length = 0;
        EVP_DigestFinal_ex(context, digest, &length);
    }
    EVP_MD_CTX_free(context);
}

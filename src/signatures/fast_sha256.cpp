// SHA-256 through OpenSSL's low-level call (SHA instructions where the
// processor has them), for the large inputs whose digest the app takes: the
// export's photos. The module already links libcrypto, so a start loads none.

#include <QtGlobal>

#include <openssl/sha.h>

extern "C" Q_DECL_EXPORT void pyrelloSha256(const char *data, qsizetype size, unsigned char *digest)
{
    SHA256(reinterpret_cast<const unsigned char *>(data), size_t(size), digest);
}

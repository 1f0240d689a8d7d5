/*
 * Fills a buffer from OpenSSL's RAND_bytes; a count of zero gives an empty buffer without calling
 * it.
 */
#include "protection/secure_random.h"

#include <openssl/rand.h>

namespace tolvane::SecureRandom {

std::optional<QByteArray> bytes(int count)
{
    QByteArray buffer(count, '\0');
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(buffer.data()), count) != 1)
        return std::nullopt;
    return buffer;
}

} // namespace tolvane::SecureRandom

/*
 * Wraps a resource's stored bytes in a QByteArray.
 */
#include "core/resource_bytes.h"

std::optional<QByteArray> resourceBytesInPlace(const QResource &resource)
{
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression || !resource.data()
        || resource.size() <= 0) {
        return std::nullopt;
    }
    // The array does not own these bytes: the resource must outlast it.
    return QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size());
}

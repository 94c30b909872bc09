/*
 * Feeds fuzzed bytes to the account export archive builder as one of its two JSON parts, then
 * checks the archive it accepts. Selector 0 puts the bytes in as the server component beside a
 * fixed device supplement; selector 1 makes them the supplement and passes no server component. A
 * PyrelloError counts as a proper refusal and ends the run quietly.
 */
#include "fuzz_support.h"
#include "fuzz_target.h"

#include "core/errors.h"
#include "core/keyed_hash.h"
#include "data/services/account_export/account_export_archive_builder.h"

#include <QBuffer>

namespace {

DeviceAccountExportArtifact deviceArtifact(QByteArray jsonBytes)
{
    DeviceAccountExportArtifact device;
    device.generatedAtUtc = QDateTime::fromMSecsSinceEpoch(1'767'225'600'000, Qt::UTC);
    // The digest must be taken before the next line moves the bytes away.
    device.sha256 = sha256Hex(jsonBytes);
    device.jsonBytes = std::move(jsonBytes);
    device.completeness = QStringLiteral("complete");
    return device;
}

} // namespace

// The downloaded server component (or, on odd selectors, the device
// supplement) as the archive builder re-checks it before it goes in the ZIP.
PYRELLO_FUZZ_HARNESS(export_server_component)
{
    static const QByteArray validDevice =
        QByteArrayLiteral(R"({"formatId":"pyrello-account-export-device-v1","parentFormatId":"pyrello-account-export-v1"})");
    const FuzzCase fuzzCase = splitCase(input, 2);
    const bool serverComponent = fuzzCase.selector == 0;
    try {
        const AccountExportArchiveArtifact archive = AccountExportArchiveBuilder().build(
            deviceArtifact(serverComponent ? validDevice : fuzzCase.rest),
            serverComponent ? std::optional(fuzzCase.rest) : std::nullopt);
        QBuffer written;
        written.open(QIODevice::WriteOnly);
        const QString sha256 = archive.writeTo(written);
        // Size and digest are recomputed from the bytes actually written, so they check what the
        // archive reports about itself.
        if (written.data().size() != archive.byteLength() || sha256 != sha256Hex(written.data())) {
            fuzzFailure("an accepted component gave an archive of another size or a wrong digest");
        }
    } catch (const PyrelloError &) {
    }
}

#pragma once

#include "core/errors.h"

// Why the built-in content package could not be loaded: a file that cannot be
// read, bytes that are not the ones the manifest describes, or a member of either
// file that breaks the format. message() names the asset or the JSON path at fault.
class BundledContentException : public PyrelloError
{
public:
    using PyrelloError::PyrelloError;
    FailureKind failureKind() const override { return FailureKind::Content; }

    // "BundledContentException: " followed by the message.
    QString toString() const { return QStringLiteral("BundledContentException: ") + message(); }
};

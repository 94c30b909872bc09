#include "fuzz_target.h"

#include "data/services/bundled_content/bundled_content_service.h"

// The catalog manifest, as the bundle or the content tool hands it in.
PYRELLO_FUZZ_HARNESS(content_manifest)
{
    try {
        BundledContentService::parseManifest(input);
    } catch (const PyrelloError &) {
    }
}

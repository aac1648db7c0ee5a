/*
 * Forwards a resource name to getNamedResourceOriginalFilename, returning null for a null name
 * without calling it.
 */
#include "EmbeddedResourceFileName.h"

namespace EmbeddedResources
{
    const char* getNamedResourceFileName (const char* resourceNameUTF8)
    {
        if (resourceNameUTF8 == nullptr)
            return nullptr;

        return getNamedResourceOriginalFilename (resourceNameUTF8);
    }
}

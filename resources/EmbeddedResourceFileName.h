#pragma once

#include <EmbeddedResources.h>

namespace EmbeddedResources
{
    // The file name an embedded item was made from, looked up by its exact resource name; null when none matches.
    const char* getNamedResourceFileName (const char* resourceNameUTF8);
}

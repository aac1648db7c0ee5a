#include "editor/StateClipboard.h"

StateClipboard& getStateClipboard()
{
    // Built on first use under the platform's thread-safe static initialisation.
    static StateClipboard clipboard;
    return clipboard;
}

#include "toolkit/dialog/QelDialogLookAndFeel.h"

#include "toolkit/EmbeddedTypefaces.h"

namespace QelDialog
{
juce::Typeface::Ptr QelDialogLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    return EmbeddedTypefaces::typefaceForLookAndFeel (font);
}
}

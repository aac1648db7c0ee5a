#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace QelDialog
{
    // The look of the embedded dialogs' contents: the framework's V4 look in the embedded fonts. Each dialog
    // content owns one. (Its text-editor drawing comes with the dialog contents.)
    class QelDialogLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        QelDialogLookAndFeel() = default;

        juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QelDialogLookAndFeel)
    };
}

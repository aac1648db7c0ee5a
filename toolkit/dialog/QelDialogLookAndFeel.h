#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace QelDialog
{
    // The look of the embedded dialogs' contents: the framework's V4 look in the embedded fonts, with text
    // fields as rounded dark boxes that show a white ring while they have the keyboard focus. Each dialog
    // content owns one.
    class QelDialogLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        QelDialogLookAndFeel() = default;

        juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

        void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
        void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QelDialogLookAndFeel)
    };
}

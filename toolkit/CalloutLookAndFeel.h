#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The framework's V4 look in the embedded fonts, for the call-outs shown from the editor.
class QelGlobalLNF : public juce::LookAndFeel_V4
{
public:
    QelGlobalLNF() = default;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QelGlobalLNF)
};

// A call-out box with neither frame nor border: only its content shows, which paints its own panel (the
// state menu, the preset call-out). The box's own arrow size still counts toward its border, so the
// caller sets it to 0 as well.
class TransparentCalloutLaf_Global : public QelGlobalLNF
{
public:
    TransparentCalloutLaf_Global() = default;

    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override;
    int getCallOutBoxBorderSize (const juce::CallOutBox&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransparentCalloutLaf_Global)
};

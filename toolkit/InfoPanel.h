#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The body of a pop-up panel: a glass panel over its bounds. The owner adds the panel's controls as children.
class InfoPanel : public juce::Component
{
public:
    InfoPanel();

    void paint (juce::Graphics& g) override;

    static constexpr float cornerRadius = 12.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoPanel)
};

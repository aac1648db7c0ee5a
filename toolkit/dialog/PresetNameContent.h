#pragma once

#include "toolkit/dialog/TextInputContent.h"

namespace QelDialog
{
    // The name field of "Save Preset": one line on which Return confirms, in a 640 by 224 panel.
    class PresetNameContent : public TextInputContent
    {
    public:
        PresetNameContent (const juce::String& title, const juce::String& prompt, const juce::String& initialName);

        void resized() override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetNameContent)
    };
}

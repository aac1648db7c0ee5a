/*
 * Gives the "Save Preset" name field its own layout: a shorter panel than TextInputContent's and a
 * smaller prompt. The prompt and the one-line field are centred as a block between the header band
 * and the button row.
 */
#include "toolkit/dialog/PresetNameContent.h"

#include "toolkit/EmbeddedTypefaces.h"

#include <algorithm>

namespace QelDialog
{
PresetNameContent::PresetNameContent (const juce::String& title, const juce::String& prompt, const juce::String& initialName)
    : TextInputContent (title, prompt, initialName, true)
{
    // One point smaller than the 16 the base constructor sets.
    promptLabel.setFont (makeMontserratFont (15.0f));
    // Overrides the base's 640 by 384. The shorter panel suits the single-line field that
    // resized() places.
    setSize (640, 224);
}

void PresetNameContent::resized()
{
    const auto top = layoutHeader (prefixLabel, titleLabel, 48);
    // Centres the prompt and the field (6 + 16 + 14 + 32 pixels) between the header and the buttons.
    const auto t = std::max (0, (getHeight() - 44 - top - 68) / 2);
    promptLabel.setBounds (12, top + 6 + t, std::max (0, getWidth() - 24), 16);
    textEditor.setBounds (24, top + 36 + t, std::max (0, getWidth() - 48), 32);
    layoutButtons (confirmButton, cancelButton);
}
}

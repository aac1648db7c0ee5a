#pragma once

#include "toolkit/EasedFade.h"
#include "toolkit/QelUiTicker.h"

#include <juce_gui_basics/juce_gui_basics.h>

// An invisible hit area that opens and closes the info panel. While the mouse is over it a dark rounded
// highlight fades in and out over 150 ms (drawn by KobrixHitboxLNF). It is a ticker client only while a fade
// runs, so at rest it costs nothing.
class InfoPanelToggleButton : public juce::TextButton,
                              public QelUiTicker::Client
{
public:
    explicit InfoPanelToggleButton (const juce::String& componentName = {});
    ~InfoPanelToggleButton() override;

    // Fades from the amount reached now to the target (0 or 1).
    void animateHoverTo (float target);
    float getHoverAmount() const noexcept { return hover.get(); }
    bool isHoverAnimating() const noexcept { return hover.isRunning(); }

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    static constexpr float fadeMs = 150.0f;

private:
    void tick() override;

    EasedFade hover { static_cast<juce::uint32> (fadeMs) };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoPanelToggleButton)
};

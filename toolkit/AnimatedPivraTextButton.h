#pragma once

#include "toolkit/EasedFade.h"
#include "toolkit/QelUiTicker.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The toggle button of a character stage. Its background and caption colours follow its toggle and hover
// state through 150 ms cross-fades on the shared UI ticker; PivraButtonLAF paints it with them.
//
// It polls its state on every tick instead of reacting to events, so a change from the mouse or from a
// parameter attachment starts a fade within one tick, and a change during a fade restarts it from the
// colours shown at that moment. It is a ticker client from construction to destruction; at rest a tick
// only compares colours and repaints nothing. Message thread only.
class AnimatedPivraTextButton : public juce::TextButton,
                                public QelUiTicker::Client
{
public:
    struct ColourPair
    {
        juce::Colour background, text;
    };

    explicit AnimatedPivraTextButton (const juce::String& captionText);
    ~AnimatedPivraTextButton() override;

    // The colours the button's state asks for: off FF2D2D2D / FF6D6E71, off and hot white / FF1C1C1C, on
    // FFEA7993 / white, on and hot white / FFEA7993. Hot: the mouse is over it (children included) or it
    // is in the framework's down state.
    ColourPair getTargetColours() const;

    juce::Colour getCurrentBackgroundColour() const noexcept { return currentBackground; }
    juce::Colour getCurrentTextColour() const noexcept { return currentText; }
    bool isFading() const noexcept { return fade.isRunning(); }

    void tick() override;

    static constexpr juce::uint32 fadeDurationMs = 150;

private:
    juce::Colour currentBackground, currentText;
    juce::Colour fadeFromBackground, fadeFromText;
    juce::Colour targetBackground, targetText;
    // 0 to 1 over the cross-fade from the colours at its start to the targets.
    EasedFade fade { fadeDurationMs, 1.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnimatedPivraTextButton)
};

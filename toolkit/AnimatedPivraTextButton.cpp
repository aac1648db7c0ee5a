/*
 * Runs the toggle button's colour cross-fade. The constructor sets the shown, start and target
 * colours to the state's target and joins the ticker; the destructor leaves it. Each tick compares
 * fresh targets with the stored ones and, on a change, restarts the fade from the colours shown at
 * that moment.
 */
#include "toolkit/AnimatedPivraTextButton.h"

#include "toolkit/ThemeColours.h"

AnimatedPivraTextButton::AnimatedPivraTextButton (const juce::String& captionText) : juce::TextButton (captionText)
{
    // No fade at creation: the button shows its state's colours at once.
    const auto target = getTargetColours();
    targetBackground = currentBackground = fadeFromBackground = target.background;
    targetText = currentText = fadeFromText = target.text;

    QelUiTicker::getInstance().addClient (this);
}

AnimatedPivraTextButton::~AnimatedPivraTextButton()
{
    QelUiTicker::getInstance().removeClient (this);
}

AnimatedPivraTextButton::ColourPair AnimatedPivraTextButton::getTargetColours() const
{
    // isMouseOver(true) also counts the pointer over child components.
    const auto hot = isMouseOver (true) || getState() == juce::Button::buttonDown;

    if (getToggleState())
        return hot ? ColourPair { ThemeColours::white, ThemeColours::accentPink } : ColourPair { ThemeColours::accentPink, ThemeColours::white };

    return hot ? ColourPair { ThemeColours::white, ThemeColours::nearBlack } : ColourPair { ThemeColours::darkGrey, ThemeColours::dimText };
}

void AnimatedPivraTextButton::tick()
{
    const auto target = getTargetColours();

    if (target.background != targetBackground || target.text != targetText)
    {
        fadeFromBackground = currentBackground;
        fadeFromText = currentText;
        targetBackground = target.background;
        targetText = target.text;
        // jumpTo(0) stops any running fade and sets the value to 0. start(1) then always begins,
        // even when a fade was halfway through.
        fade.jumpTo (0.0f);
        fade.start (1.0f);
    }

    if (! fade.isRunning())
        return; // at rest: nothing to paint

    const auto arrived = fade.advance();
    // On arrival the colours snap exactly to the targets rather than to an interpolated value.
    currentBackground = arrived ? targetBackground : fadeFromBackground.interpolatedWith (targetBackground, fade.get());
    currentText = arrived ? targetText : fadeFromText.interpolatedWith (targetText, fade.get());
    repaint();
}

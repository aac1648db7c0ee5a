#include "toolkit/AnimatedPivraTextButton.h"

#include "toolkit/ThemeColours.h"
#include "toolkit/UiClock.h"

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
    const auto hot = isMouseOver (true) || getState() == juce::Button::buttonDown;

    if (getToggleState())
        return hot ? ColourPair { ThemeColours::white, ThemeColours::accentPink } : ColourPair { ThemeColours::accentPink, ThemeColours::white };

    return hot ? ColourPair { ThemeColours::white, ThemeColours::nearBlack } : ColourPair { ThemeColours::darkGrey, ThemeColours::dimText };
}

void AnimatedPivraTextButton::tick()
{
    const auto now = UiClock::now();
    const auto target = getTargetColours();

    if (target.background != targetBackground || target.text != targetText)
    {
        fadeFromBackground = currentBackground;
        fadeFromText = currentText;
        targetBackground = target.background;
        targetText = target.text;
        fadeStartMs = now;
        fading = true;
    }

    if (! fading)
        return; // at rest: nothing to paint

    const auto elapsed = now - fadeStartMs; // unsigned: right across the counter's wrap
    const auto t = juce::jlimit (0.0f, 1.0f, static_cast<float> (elapsed) / static_cast<float> (fadeDurationMs));
    const auto eased = smoothStep (t);

    currentBackground = fadeFromBackground.interpolatedWith (targetBackground, eased);
    currentText = fadeFromText.interpolatedWith (targetText, eased);

    if (t >= 1.0f)
    {
        currentBackground = targetBackground;
        currentText = targetText;
        fading = false;
    }

    repaint();
}

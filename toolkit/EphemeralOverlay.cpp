/*
 * Drives a single-colour layer's alpha through a fade-in phase and a fade-out phase, advanced by
 * its own timer. Each starter sets the phase, mode, peak and start alpha, then raises the layer
 * and starts the timer. Each tick interpolates linearly from startAlpha. The mode decides what
 * happens at the end of a phase: 0 repeats flash passes, 1 holds at the peak, and 2 hides after
 * fading out.
 */
#include "toolkit/EphemeralOverlay.h"

EphemeralOverlay::EphemeralOverlay()
{
    setInterceptsMouseClicks (false, false);
    setVisible (false);
    setAlpha (0.0f);
}

EphemeralOverlay::~EphemeralOverlay()
{
    stopTimer();
}

void EphemeralOverlay::setOverlayColour (juce::Colour colour)
{
    overlayColour = colour;
    repaint();
}

void EphemeralOverlay::setCornerRadius (float radius)
{
    // Any positive radius rounds all four corners; zero or a negative radius squares them all, and
    // paint then fills a plain rectangle.
    const auto rounded = radius > 0.0f;
    setRoundedCorners (radius, rounded, rounded, rounded, rounded);
}

void EphemeralOverlay::setRoundedCorners (float radius, bool topLeft, bool topRight, bool bottomLeft, bool bottomRight)
{
    cornerRadius = radius;
    roundTopLeft = topLeft;
    roundTopRight = topRight;
    roundBottomLeft = bottomLeft;
    roundBottomRight = bottomRight;
    repaint();
}

void EphemeralOverlay::show()
{
    setVisible (true);
    toFront (false);
    startTimer (timerIntervalMs);
}

void EphemeralOverlay::startFlash (int fadeInMilliseconds, int fadeOutMilliseconds, float peak, int passes)
{
    flashMode = 0;
    fadeInMs = fadeInMilliseconds;
    fadeOutMs = fadeOutMilliseconds;
    peakAlpha = peak;
    startAlpha = 0.0f;
    elapsedSeconds = 0.0f;
    phase = 0;
    // Each finished fade-out uses up one pass, so passes of 0 or 1 both end the flash after the
    // first fade-out.
    passesLeft = passes;

    setAlpha (0.0f);
    show();
}

void EphemeralOverlay::fadeInAndHold (int fadeInMilliseconds, float peak)
{
    flashMode = 1;
    fadeInMs = fadeInMilliseconds;
    fadeOutMs = 0;
    peakAlpha = peak;
    elapsedSeconds = 0.0f;
    phase = 0;
    // The fade starts from the alpha shown now, so a hold can interrupt a fade-out without a jump.
    // For example, at alpha 0.1 with peak 0.3 over 100 ms, the first tick gives about 0.133.
    startAlpha = getAlpha();
    show();
}

void EphemeralOverlay::fadeOutAndHide (int fadeOutMilliseconds)
{
    fadeOutMs = fadeOutMilliseconds;
    startAlpha = getAlpha();

    // Below 0.001 nothing visible is left to fade, so the layer hides at once and no ticks run.
    if (isVisible() && startAlpha > 0.001f)
    {
        flashMode = 2;
        elapsedSeconds = 0.0f;
        phase = 1;
        startTimer (timerIntervalMs);
        return;
    }

    stopTimer();
    setAlpha (0.0f);
    setVisible (false);
}

void EphemeralOverlay::timerCallback()
{
    elapsedSeconds += secondsPerTick;

    if (phase == 0)
    {
        // Progress is ticks times 1/60 s divided by the fade length, with the length floored to 1
        // ms so a zero duration finishes on the first tick. A 50 ms fade-in takes about three
        // ticks.
        const auto t = juce::jlimit (0.0f, 1.0f, elapsedSeconds / (static_cast<float> (juce::jmax (fadeInMs, 1)) / 1000.0f));
        setAlpha (startAlpha + (peakAlpha - startAlpha) * t);

        if (t >= 1.0f)
        {
            if (flashMode == 0)
            {
                startAlpha = peakAlpha;
                phase = 1;
                elapsedSeconds = 0.0f;
            }
            else
            {
                stopTimer(); // held at the peak
            }
        }
    }
    else
    {
        const auto t = juce::jlimit (0.0f, 1.0f, elapsedSeconds / (static_cast<float> (juce::jmax (fadeOutMs, 1)) / 1000.0f));
        // The fade is linear from startAlpha down to zero: from 0.2 over 300 ms, each tick removes
        // about 0.011.
        setAlpha ((1.0f - t) * startAlpha);

        if (t >= 1.0f)
        {
            --passesLeft;

            if (flashMode == 0 && passesLeft > 0)
            {
                phase = 0;
                elapsedSeconds = 0.0f;
                startAlpha = 0.0f;
                setAlpha (0.0f);
                setVisible (true);
            }
            else
            {
                stopTimer();
                setVisible (false);
            }
        }
    }

    repaint();
}

void EphemeralOverlay::paint (juce::Graphics& g)
{
    g.setColour (overlayColour);
    const auto area = getLocalBounds().toFloat();
    const auto anyCorner = roundTopLeft || roundTopRight || roundBottomLeft || roundBottomRight;

    // Square corners apply when the radius is not positive or no corner is flagged. Four flagged
    // corners use the plain rounded fill, and only a mixed set builds a path.
    if (cornerRadius <= 0.0f || ! anyCorner)
    {
        g.fillRect (area);
        return;
    }

    if (roundTopLeft && roundTopRight && roundBottomLeft && roundBottomRight)
    {
        g.fillRoundedRectangle (area, cornerRadius);
        return;
    }

    juce::Path path;
    path.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), cornerRadius, cornerRadius,
                              roundTopLeft, roundTopRight, roundBottomLeft, roundBottomRight);
    g.fillPath (path);
}

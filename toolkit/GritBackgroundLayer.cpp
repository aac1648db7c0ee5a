/*
 * Paints the stretched background image, or the flat theme colour when there is none, with the
 * grit image on top at gritOpacity. setGritActive either sets that opacity at once or starts a
 * linear cross-fade. timerCallback reads the fade's progress from the toolkit clock, so a late
 * tick still lands on the right opacity.
 */
#include "toolkit/GritBackgroundLayer.h"

#include "toolkit/ThemeColours.h"
#include "toolkit/UiClock.h"

GritBackgroundLayer::GritBackgroundLayer()
{
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
}

GritBackgroundLayer::~GritBackgroundLayer()
{
    stopTimer();
    backgroundImage = {};
    gritImage = {};
}

void GritBackgroundLayer::setGritActive (bool on, bool animate)
{
    const auto target = on ? 1.0f : 0.0f;

    if (! animate)
    {
        stopTimer();
        gritOpacity = target;
        repaint();
        return;
    }

    if (std::abs (getGritTarget() - target) < 0.0001f)
        return; // already there, or already going there

    if (std::abs (gritOpacity - target) < 0.0001f)
    {
        // A running fade turned back before it moved away from the target: settle there, no fade to run.
        stopTimer();
        gritOpacity = target;
        repaint();
        return;
    }

    // The fade starts from the opacity shown now, so a reversal continues smoothly. For example,
    // reversed at 0.4, the opacity returns to 0 over the full 150 ms.
    fadeFrom = gritOpacity;
    fadeTo = target;
    fadeStartMs = UiClock::now();
    fadeDurationMs = crossFadeMs;
    startTimer (timerIntervalMs);
}

void GritBackgroundLayer::timerCallback()
{
    if (! isTimerRunning())
        return; // no fade runs

    const auto elapsed = UiClock::now() - fadeStartMs; // unsigned: right across the counter's wrap
    // For example, 75 ms into a fade from 0 to 1 gives t = 0.5 and opacity 0.5.
    const auto t = juce::jlimit (0.0f, 1.0f, static_cast<float> (elapsed) / static_cast<float> (juce::jmax (1, fadeDurationMs)));
    gritOpacity = fadeFrom + (fadeTo - fadeFrom) * t;

    if (t >= 1.0f)
        stopTimer();

    repaint();
}

void GritBackgroundLayer::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();

    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, area, juce::RectanglePlacement::stretchToFit);
    else
        g.fillAll (ThemeColours::nearBlack);

    if (gritImage.isValid() && gritOpacity > 0.001f)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.setOpacity (juce::jlimit (0.0f, 1.0f, gritOpacity));
        g.drawImage (gritImage, area, juce::RectanglePlacement::stretchToFit);
    }
}

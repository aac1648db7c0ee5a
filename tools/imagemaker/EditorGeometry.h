#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <array>
#include <cmath>

// Where the editor puts its children, in the editor's own pixels (the window is 800 by 480). The
// background images are painted against these positions, so they must follow the editor's layout.
namespace imagemaker::geometry
{
    constexpr float windowWidth = 800.0f;
    constexpr float windowHeight = 480.0f;

    // The top bar: the bypass veil leaves it uncovered, and the info panel's toggle (the hit area over
    // the maker's logo) covers its left end.
    constexpr float topBarHeight = 64.0f;
    inline const juce::Rectangle<float> logoHitArea { 32.0f, 0.0f, 128.0f, 64.0f };

    // The three vertical sliders draw only their thumbs: the thumb's centre is 3 pixels right of the
    // slider's centre and travels between 32 pixels inside either end of the slider (a 12 pixel thumb
    // indent plus half the 40 pixel thumb), so over y 128 (maximum) to 400 (minimum) for all three.
    struct Fader
    {
        float centreX;
        float thumbWidth;
        float minimum;
        float maximum;
    };

    inline constexpr std::array<Fader, 3> faders { Fader { 80.0f, 72.0f, -30.0f, 30.0f },    // IN, pink thumb
                                                   Fader { 160.0f, 40.0f, -30.0f, 0.0f },    // CLAMP, white thumb
                                                   Fader { 240.0f, 72.0f, -30.0f, 30.0f } }; // OUT, pink thumb
    constexpr float faderTopY = 128.0f;
    constexpr float faderBottomY = 400.0f;
    constexpr float thumbHeight = 40.0f;

    inline float faderY (const Fader& fader, float value) noexcept
    {
        const auto proportion = (value - fader.minimum) / (fader.maximum - fader.minimum);
        return faderBottomY + proportion * (faderTopY - faderBottomY);
    }

    // The row a thumb's centre takes for a value: the thumb look-and-feel puts thumbs on whole pixels, so
    // the scales are painted there too, or a thumb at a labelled value would miss its tick by a third of
    // a pixel.
    inline float faderRowY (const Fader& fader, float value) noexcept
    {
        return std::round (faderY (fader, value));
    }

    // The value labels under the sliders ("IN", "CLAMP", "OUT", Jost Black 26).
    constexpr float captionTop = 412.0f;
    constexpr float captionHeight = 32.0f;

    // The release knob: the whole 96 pixel image is rotated, from the slider's default rotary range
    // (1.2 pi to 2.8 pi clockwise from twelve o'clock), so its pointer points up in the image.
    inline const juce::Point<float> knobCentre { 360.0f, 176.0f };
    constexpr float knobSize = 96.0f;
    constexpr float knobBodyRadius = 42.0f; // the knob image's round body; the panel carries its shadow
    constexpr float rotaryStart = juce::MathConstants<float>::pi * 1.2f;
    constexpr float rotaryEnd = juce::MathConstants<float>::pi * 2.8f;

    // The release range: linear 1 to 150 ms over the first half, quadratic up to 2000 ms.
    inline float releaseProportion (float ms) noexcept
    {
        if (ms <= 150.0f)
            return (ms - 1.0f) / 149.0f * 0.5f;

        return 0.5f + 0.5f * std::sqrt ((ms - 150.0f) / 1850.0f);
    }

    // The character buttons: warm, clara / trafo, tube / grit, fx, two columns of 64 by 32.
    inline const std::array<juce::Rectangle<float>, 6> characterButtons {
        juce::Rectangle<float> { 424.0f, 128.0f, 64.0f, 32.0f }, { 504.0f, 128.0f, 64.0f, 32.0f },
        juce::Rectangle<float> { 424.0f, 176.0f, 64.0f, 32.0f }, { 504.0f, 176.0f, 64.0f, 32.0f },
        juce::Rectangle<float> { 424.0f, 224.0f, 64.0f, 32.0f }, { 504.0f, 224.0f, 64.0f, 32.0f } };

    // The meters: fifteen round segments in two columns each.
    inline const juce::Rectangle<float> gainReductionMeter { 616.0f, 128.0f, 48.0f, 272.0f };
    inline const juce::Rectangle<float> levelMeter { 696.0f, 128.0f, 48.0f, 272.0f };

    // A meter segment's square as the meters lay them out: 17 pixel segments 1.5 apart at full
    // height, scaled down to fit the meter less 2 pixels, centred. Segment 0 is at the bottom of the
    // level meter (fromTop false) and at the top of the gain-reduction meter (fromTop true).
    inline juce::Rectangle<float> meterSegment (juce::Rectangle<float> meter, int column, int segment, bool fromTop) noexcept
    {
        const auto h = std::max (0.0f, meter.getHeight() - 2.0f);
        const auto w = std::max (0.0f, meter.getWidth() - 2.0f);
        const auto k = std::min (h / 276.0f, 1.0f);
        const auto gap = 1.5f * k;
        const auto size = 17.0f * k;
        const auto pitch = size + gap;
        const auto leftX = (w - (2.0f * size + gap)) * 0.5f + 1.0f;
        const auto topY = (h - (14.0f * gap + 15.0f * size)) * 0.5f + 1.0f;
        const auto row = fromTop ? (float) segment : (float) (14 - segment);
        return { meter.getX() + leftX + (float) column * pitch, meter.getY() + topY + row * pitch, size, size };
    }

    inline constexpr std::array<float, 15> levelThresholds { -65.0f, -50.0f, -45.0f, -40.0f, -35.0f, -30.0f, -26.0f, -22.0f,
                                                             -18.0f, -15.0f, -12.0f, -10.0f, -7.0f, -3.0f, -0.5f };
    inline constexpr std::array<float, 15> reductionThresholds { 0.5f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 8.0f,
                                                                 10.0f, 12.0f, 14.0f, 16.0f, 18.0f, 20.0f, 24.0f };

    // The panels that open over the background (for the preview only).
    inline const juce::Rectangle<float> settingsPanel { 568.0f, 72.0f, 224.0f, 280.0f };
    inline const juce::Rectangle<float> expertPanel { 360.0f, 164.0f, 192.0f, 192.0f };
    inline const juce::Rectangle<float> infoPanel { 8.0f, 72.0f, 240.0f, 288.0f };
}

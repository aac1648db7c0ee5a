#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The Pivra family of look-and-feels: thin subclasses of the framework's V4 look that take every font from
// the embedded typefaces and draw only the few widgets they are installed on in the plug-in's look. None of
// them sets a colour: each starts from the framework's own constructor and colour scheme. Message thread only.

// Fonts only: the editor installs one on itself, so every child without a look-and-feel of its own draws
// with the framework's methods in the embedded fonts.
class PivraLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PivraLookAndFeel() = default;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PivraLookAndFeel)
};

// The character buttons: a rounded fill inset by one pixel and a lower-case caption. An AnimatedPivraTextButton
// is painted with its animated colours; any other button with its toggle and hover state (the colour ids
// of the button are ignored).
class PivraButtonLAF : public PivraLookAndFeel
{
public:
    PivraButtonLAF() = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    static constexpr float cornerSize = 12.0f;
    static constexpr float captionHeight = 18.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PivraButtonLAF)
};

// A vertical slider drawn as its thumb image alone (no track, no background). The image is drawn at its own
// pixel size, so the caller scales it to the thumb once; of the bounds only the width and height count.
class PivraThumbLAF : public PivraLookAndFeel
{
public:
    PivraThumbLAF (const juce::Image& thumb, juce::Rectangle<int> thumbBounds);

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

    // Where the thumb's top-left corner goes in a track area, for the slider's current value.
    juce::Point<int> thumbPosition (int x, int y, int width, int height, juce::Slider& slider) const;

protected:
    juce::Image thumbImage;
    juce::Rectangle<int> thumbBounds;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PivraThumbLAF)
};

// A rotary slider drawn as its knob image, rotated by the slider's angle and fitted into the box, centred;
// nothing else (the slider draws its own value). Without an image it draws nothing.
class PivraKnobLAF : public PivraLookAndFeel
{
public:
    explicit PivraKnobLAF (const juce::Image& knob);

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

protected:
    juce::Image knobImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PivraKnobLAF)
};

// The input filters' small knob, with the embedded white knob image it loads itself (the image cache keeps
// one decoded copy for every instance). Without an image it draws the framework's standard knob.
class PivraSmallWhiteKnobLAF : public PivraLookAndFeel
{
public:
    PivraSmallWhiteKnobLAF();

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

protected:
    juce::Image knobImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PivraSmallWhiteKnobLAF)
};

namespace PivraKnobDrawing
{
    // The transform that rotates the image by the angle about its centre and fits it into the box, centred.
    juce::AffineTransform knobTransform (const juce::Image& image, int x, int y, int width, int height, float angle);

    // Draws the knob image at the angle of the proportion between the rotary angles; false (and nothing
    // drawn) when the image is null or smaller than one pixel either way.
    bool drawKnobImage (juce::Graphics&, const juce::Image& image, int x, int y, int width, int height,
                        float proportion, float rotaryStartAngle, float rotaryEndAngle);
}

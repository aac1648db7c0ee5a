/*
 * Supplies the plug-in's look-and-feels: every font comes from the embedded typefaces, buttons get
 * a rounded fill and a lower-case caption, and sliders are drawn only as images. Button colours
 * come from an AnimatedPivraTextButton when the button is one; otherwise they come from its toggle
 * and hover state. Thumb sliders place their image from the slider's proportion of length. Both
 * knob classes rotate and fit their image through the shared PivraKnobDrawing functions, and the
 * small white knob falls back to the framework's knob when its image cannot be drawn.
 */
#include "toolkit/PivraLookAndFeel.h"

#include "toolkit/AnimatedPivraTextButton.h"
#include "toolkit/EmbeddedTypefaces.h"
#include "toolkit/ThemeColours.h"

#include <EmbeddedResources.h>

juce::Typeface::Ptr PivraLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    return EmbeddedTypefaces::typefaceForLookAndFeel (font);
}

//==============================================================================
namespace
{
    // Also true when the mouse is over the button or one of its children, or when the button
    // itself is down, so captions react even when both flags passed in are false.
    bool isHot (const juce::Button& button, bool highlighted, bool down)
    {
        return highlighted || down || button.isMouseOver (true) || button.getState() == juce::Button::buttonDown;
    }
}

void PivraButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    juce::Colour colour;

    // An animated button's own colours win over every hover and toggle rule, and the colour passed
    // in is never used.
    if (const auto* animated = dynamic_cast<const AnimatedPivraTextButton*> (&button))
        colour = animated->getCurrentBackgroundColour();
    else if (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown || button.isMouseOver (true))
        colour = ThemeColours::white;
    else
        colour = button.getToggleState() ? ThemeColours::accentPink : ThemeColours::darkGrey;

    // The fill starts at (1, 1) and is 2 pixels narrower and shorter, leaving a one-pixel margin
    // all round: a 100 by 30 button gets a 98 by 28 fill. The jmax keeps buttons under 2 pixels
    // from giving a negative size.
    const auto width = static_cast<float> (juce::jmax (0, button.getWidth() - 2));
    const auto height = static_cast<float> (juce::jmax (0, button.getHeight() - 2));

    g.setColour (colour);
    g.fillRoundedRectangle (1.0f, 1.0f, width, height, cornerSize);
}

void PivraButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted,
                                     bool shouldDrawButtonAsDown)
{
    juce::Colour colour;

    if (const auto* animated = dynamic_cast<const AnimatedPivraTextButton*> (&button))
        colour = animated->getCurrentTextColour();
    else if (button.getToggleState())
        colour = isHot (button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown) ? ThemeColours::accentPink : ThemeColours::white;
    else
        colour = isHot (button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown) ? ThemeColours::nearBlack : ThemeColours::dimText;

    // The caption is inset 6 pixels left and right, 1 at the top and 3 at the bottom: a 100 by 30
    // button gives an 88 by 26 area at (6, 1).
    const juce::Rectangle<int> area (6, 1, juce::jmax (0, button.getWidth() - 12), juce::jmax (0, button.getHeight() - 4));

    g.setFont (makeMontserratFont (captionHeight));
    g.setColour (colour);
    // Lower-cased, and fitted on at most one line.
    g.drawFittedText (button.getButtonText().toLowerCase(), area, juce::Justification::centred, 1);
}

//==============================================================================
PivraThumbLAF::PivraThumbLAF (const juce::Image& thumb, juce::Rectangle<int> bounds)
    : thumbImage (thumb), thumbBounds (bounds)
{
}

juce::Point<int> PivraThumbLAF::thumbPosition (int x, int y, int width, int height, juce::Slider& slider) const
{
    // The thumb's centre runs from half its height above the bottom of the track area (minimum) to half its
    // height below the top (maximum), 3 pixels right of the horizontal centre.
    const auto halfHeight = static_cast<float> (thumbBounds.getHeight()) * 0.5f;
    const auto top = static_cast<float> (y) + halfHeight;
    const auto bottom = static_cast<float> (y + height) - halfHeight;
    const auto proportion = static_cast<float> (slider.valueToProportionOfLength (slider.getValue()));

    // With a 20 pixel thumb in a track at y 0 with height 200: top is 10 and bottom 190, so
    // proportion 0 puts the thumb's top at 180 (its bottom edge at 200) and proportion 1 puts it
    // at 0.
    const auto thumbY = juce::roundToInt (bottom + proportion * (top - bottom) - halfHeight);
    // A 30 pixel thumb in a 40 pixel track gives x + 3 + 5; an odd difference loses its half pixel
    // to integer division.
    const auto thumbX = x + 3 + (width - thumbBounds.getWidth()) / 2;
    return { thumbX, thumbY };
}

void PivraThumbLAF::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float, float, float,
                                      juce::Slider::SliderStyle, juce::Slider& slider)
{
    // No fallback: a slider with an invalid thumb image is left blank.
    if (! thumbImage.isValid())
        return;

    const auto position = thumbPosition (x, y, width, height, slider);
    g.setOpacity (1.0f); // whatever colour the slider left in the context
    g.drawImageAt (thumbImage, position.x, position.y);
}

//==============================================================================
namespace PivraKnobDrawing
{
juce::AffineTransform knobTransform (const juce::Image& image, int x, int y, int width, int height, float angle)
{
    const auto imageWidth = static_cast<float> (image.getWidth());
    const auto imageHeight = static_cast<float> (image.getHeight());
    const auto scale = juce::jmin (static_cast<float> (height) / imageHeight, static_cast<float> (width) / imageWidth);

    // The image is rotated about its own centre first, then scaled uniformly by the smaller ratio
    // so the whole image fits, then moved to the middle of the box. A 100 by 100 image in a 50 by
    // 80 box scales by 0.5 and sits 15 pixels down.
    return juce::AffineTransform::rotation (angle, imageWidth * 0.5f, imageHeight * 0.5f)
        .scaled (scale)
        .translated (static_cast<float> (x) + (static_cast<float> (width) - scale * imageWidth) * 0.5f,
                     static_cast<float> (y) + (static_cast<float> (height) - scale * imageHeight) * 0.5f);
}

bool drawKnobImage (juce::Graphics& g, const juce::Image& image, int x, int y, int width, int height, float proportion,
                    float rotaryStartAngle, float rotaryEndAngle)
{
    // This check also keeps knobTransform from dividing by a zero image size.
    if (image.isNull() || image.getWidth() < 1 || image.getHeight() < 1)
        return false;

    // The angle runs linearly: proportion 0.5 between -2.4 and 2.4 radians gives 0.
    const auto angle = rotaryStartAngle + proportion * (rotaryEndAngle - rotaryStartAngle);
    g.setOpacity (1.0f); // whatever colour the slider left in the context
    g.drawImageTransformed (image, knobTransform (image, x, y, width, height, angle));
    return true;
}
}

PivraKnobLAF::PivraKnobLAF (const juce::Image& knob) : knobImage (knob)
{
}

void PivraKnobLAF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                                     float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    PivraKnobDrawing::drawKnobImage (g, knobImage, x, y, width, height, sliderPosProportional, rotaryStartAngle, rotaryEndAngle);
}

PivraSmallWhiteKnobLAF::PivraSmallWhiteKnobLAF()
    : knobImage (juce::ImageCache::getFromMemory (EmbeddedResources::VUSK_KNOB_WHITE_png, EmbeddedResources::VUSK_KNOB_WHITE_pngSize))
{
}

void PivraSmallWhiteKnobLAF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // Falls back only when the image could not be drawn, so a failed resource load still shows a
    // usable knob.
    if (! PivraKnobDrawing::drawKnobImage (g, knobImage, x, y, width, height, sliderPosProportional, rotaryStartAngle, rotaryEndAngle))
        juce::LookAndFeel_V4::drawRotarySlider (g, x, y, width, height, sliderPosProportional, rotaryStartAngle, rotaryEndAngle, slider);
}

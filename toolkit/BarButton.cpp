/*
 * Implements the flat button. Each setter stores one look option and repaints. Hover is an
 * EasedFade: animateHoverTo puts the button on the ticker only when a fade actually starts, and
 * tick takes it off once the fade ends. Right presses avoid the framework's button handling:
 * mouseDown raises rightClickPending, then mouseDrag and mouseUp keep the events from the base
 * class, and mouseUp restores the state. paintButton chooses colours by style, fills by which
 * corners are rounded, then draws the caption and an optional outline.
 */
#include "toolkit/BarButton.h"

#include "toolkit/EmbeddedTypefaces.h"
#include "toolkit/ThemeColours.h"
#include "toolkit/UiClock.h"

#include <cmath>

namespace
{
    // Each Identifier is built once on first use and returned by reference, so repeated property
    // reads construct nothing.
    const juce::Identifier& menuHoverLockProperty()
    {
        static const juce::Identifier id ("menuHoverLock");
        return id;
    }

    const juce::Identifier& presetDisplayProperty()
    {
        static const juce::Identifier id ("isPresetDisplay");
        return id;
    }
}

BarButton::BarButton (const juce::String& text, const juce::Font& captionFont)
    : juce::Button (text), font (captionFont)
{
}

BarButton::~BarButton()
{
    // The ticker holds a plain pointer: leave before the memory goes, registered or not.
    QelUiTicker::getInstance().removeClient (this);
}

//==============================================================================
void BarButton::setFont (const juce::Font& newFont)         { font = newFont; repaint(); }
void BarButton::setLightText (bool shouldBeLight)           { lightText = shouldBeLight; repaint(); }
void BarButton::setTextJustification (juce::Justification j) { textJustification = j; repaint(); }
void BarButton::setTextInset (int pixels)                   { textInset = pixels; repaint(); }
void BarButton::setFilledStyle (bool shouldBeFilled)        { filledStyle = shouldBeFilled; repaint(); }
void BarButton::setHoverFillStyle (bool shouldHoverFill)    { hoverFillStyle = shouldHoverFill; repaint(); }
void BarButton::setHoverOutline (bool shouldDrawOutline)    { hoverOutline = shouldDrawOutline; repaint(); }

// Any radius of 0 or less clears all four corner flags.
void BarButton::setCornerRadius (float r)
{
    cornerRadius = r;
    roundTopLeft = roundTopRight = roundBottomLeft = roundBottomRight = r > 0.0f;
    repaint();
}

void BarButton::setRoundedCorners (float r, bool topLeft, bool topRight, bool bottomLeft, bool bottomRight)
{
    cornerRadius = r;
    roundTopLeft = topLeft;
    roundTopRight = topRight;
    roundBottomLeft = bottomLeft;
    roundBottomRight = bottomRight;
    repaint();
}

void BarButton::setColourOverride (juce::Colour background, juce::Colour text)
{
    overrideBackground = background;
    overrideText = text;
    useColourOverride = true;
    repaint();
}

void BarButton::setHoverColour (juce::Colour colour)
{
    hoverColour = colour;
    useHoverColour = true;
    repaint();
}

void BarButton::setSelected (bool shouldBeSelected)
{
    // An unchanged value returns without repainting.
    if (selected == shouldBeSelected)
        return;

    selected = shouldBeSelected;
    repaint();
}

//==============================================================================
void BarButton::animateHoverTo (float target)
{
    // Already resting there: an idle button stays off the ticker.
    if (hover.start (juce::jlimit (0.0f, 1.0f, target)))
        QelUiTicker::getInstance().addClient (this);
}

void BarButton::fadeHoverOut()
{
    animateHoverTo (0.0f);
}

void BarButton::tick()
{
    // The final tick still repaints, so the exact resting value is drawn after the button leaves
    // the ticker.
    if (hover.advance())
        QelUiTicker::getInstance().removeClient (this);

    repaint();
}

//==============================================================================
void BarButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::Button::mouseEnter (e);
    animateHoverTo (1.0f);
}

void BarButton::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);

    // While the lock is set, the hover stays lit until fadeHoverOut is called.
    if (! readFlag (menuHoverLockProperty()))
        animateHoverTo (0.0f);
}

void BarButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        // Never a click: the press and its release stay away from the framework's button handling.
        rightClickPending = true;
        animateHoverTo (1.0f);

        // A disabled button takes no action. The callback may delete the button: call a copy, touch nothing after.
        if (onRightClick != nullptr && isEnabled())
        {
            const auto callback = onRightClick;
            callback (e);
        }

        return;
    }

    // A release lost to a menu must not swallow the next click.
    rightClickPending = false;

    // The SafePointer becomes null if the click handler deletes the button, so the hover only
    // starts on a button that still exists.
    juce::Component::SafePointer<BarButton> self (this);
    juce::Button::mouseDown (e); // may click (triggered on press) and so run the owner's code

    if (self != nullptr)
        animateHoverTo (1.0f);
}

void BarButton::mouseDrag (const juce::MouseEvent& e)
{
    // A right drag would otherwise leave the framework's state at "down" with its release swallowed.
    if (! rightClickPending)
        juce::Button::mouseDrag (e);
}

void BarButton::mouseUp (const juce::MouseEvent& e)
{
    if (rightClickPending)
    {
        // Taking focus on the press set the framework's state to "down"; with the release kept from it, put it back.
        rightClickPending = false;

        // Only the "down" state is reset: to "over" when enabled with the pointer on it, otherwise
        // to "normal".
        if (getState() == buttonDown)
            setState (isEnabled() && isMouseOver() ? buttonOver : buttonNormal);

        return;
    }

    juce::Button::mouseUp (e);
}

//==============================================================================
bool BarButton::readFlag (const juce::Identifier& name) const
{
    // An absent property reads as false.
    return static_cast<bool> (getProperties().getWithDefault (name, false));
}

bool BarButton::hasRoundedCorners() const noexcept
{
    // A positive radius with every flag off counts as square, as does a radius of 0 with flags on.
    return cornerRadius > 0.0f && (roundTopLeft || roundTopRight || roundBottomLeft || roundBottomRight);
}

juce::Path BarButton::cornerShape (juce::Rectangle<float> area, float radius) const
{
    juce::Path shape;
    shape.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), radius, radius,
                               roundTopLeft, roundTopRight, roundBottomLeft, roundBottomRight);
    return shape;
}

void BarButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto t = juce::jlimit (0.0f, 1.0f, hover.get());
    const auto enabled = isEnabled();

    juce::Colour background, caption;

    if (filledStyle)
    {
        background = useColourOverride ? overrideBackground : ThemeColours::darkGrey;
        caption = useColourOverride ? overrideText : (enabled ? ThemeColours::white : ThemeColours::dimText);

        // The hover colour is blended in only after setHoverColour, and only once the hover is
        // measurably above 0.
        if (t > 0.001f && useHoverColour)
            background = background.interpolatedWith (hoverColour, t);

        // Light text overrides even the override caption colour.
        if (lightText)
            caption = ThemeColours::white;
    }
    else if (hoverFillStyle)
    {
        // A disabled button stays charcoal whatever the hover amount.
        background = ThemeColours::charcoal.interpolatedWith (ThemeColours::midGrey, enabled ? t : 0.0f);
        caption = enabled && (getToggleState() || selected) ? ThemeColours::cream : ThemeColours::nearBlack;

        if (enabled && lightText)
            caption = ThemeColours::cream;
    }
    else
    {
        background = ThemeColours::darkGrey;
        caption = ThemeColours::white;
    }

    const auto bounds = getLocalBounds().toFloat();
    g.setColour (background);

    // With all four corners rounded the plain rounded fill is used; a mixed set needs the
    // per-corner path.
    if (! hasRoundedCorners())
        g.fillRect (bounds);
    else if (roundTopLeft && roundTopRight && roundBottomLeft && roundBottomRight)
        g.fillRoundedRectangle (bounds, cornerRadius);
    else
        g.fillPath (cornerShape (bounds, cornerRadius));

    // The preset display keeps a long name off its pill's edges, and always centres it.
    const auto presetDisplay = readFlag (presetDisplayProperty());
    auto inset = textInset;

    // For example, at width 100 a name measuring 104.2 rounds up to 105, which exceeds 104, so the
    // inset becomes at least 8.
    if (presetDisplay && static_cast<int> (std::ceil (measureTextWidth (font, getButtonText()))) > w + 4)
        inset = juce::jmax (inset, 8);

    // The text area is inset on both sides: at width 100 and inset 8 it spans x 8 to 92. The jmax
    // calls keep the width from going negative when the inset exceeds half the width.
    const juce::Rectangle<int> textArea (inset, 0, juce::jmax (0, juce::jmax (0, w - inset) - inset), h);
    g.setColour (caption);
    g.setFont (font);
    // The final true makes the framework end an over-long caption with an ellipsis.
    g.drawText (getButtonText(), textArea, presetDisplay ? juce::Justification (juce::Justification::centred) : textJustification, true);

    // The outline appears only in the plain style, with its alpha following the hover amount.
    if (hoverOutline && hover.get() > 0.001f && ! filledStyle && ! hoverFillStyle)
    {
        // The half-pixel offset puts the 1-pixel stroke on whole pixels inside the bounds.
        const juce::Rectangle<float> edge (0.5f, 0.5f, static_cast<float> (juce::jmax (0, w - 1)), static_cast<float> (juce::jmax (0, h - 1)));
        g.setColour (juce::Colours::white.withAlpha (t));

        if (hasRoundedCorners())
        {
            // The radius shrinks by 0.5 to match the edge being inset by half a pixel.
            g.strokePath (cornerShape (edge, juce::jmax (0.0f, cornerRadius - 0.5f)),
                          juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
        else
        {
            juce::Path outline;
            outline.addRectangle (edge);
            g.strokePath (outline, juce::PathStrokeType (1.0f));
        }
    }
}

/*
 * Gives every dialog content a rounded glass panel, the shared header, and a centred button row. A
 * subclass calls setUpHeader and setUpButton once at construction. It then calls layoutHeader and
 * layoutButtons from its resized(), taking the returned header bottom as the top of its own
 * layout.
 */
#include "toolkit/dialog/QelModalContent.h"

#include "toolkit/BarButton.h"
#include "toolkit/EmbeddedTypefaces.h"
#include "toolkit/GlassPanel.h"
#include "toolkit/ThemeColours.h"

#include <algorithm>
#include <cmath>

namespace QelDialog
{
namespace
{
    constexpr int buttonWidth = 128;
    constexpr int buttonHeight = 32;
    constexpr int buttonGap = 20;
    // The buttons' top edge sits 44 pixels above the bottom, which leaves 12 pixels under 32-pixel
    // buttons.
    constexpr int buttonsBottomOffset = 44;
}

QelModalContent::QelModalContent()
{
    // The rounded corners leave the panel's corners unpainted, so what lies behind must show
    // through.
    setOpaque (false);
}

QelModalContent::~QelModalContent() = default;

void QelModalContent::paint (juce::Graphics& g)
{
    auto style = getDefaultPanelStyle();
    style.cornerRadius = 12.0f;
    drawGlassPanel (g, getLocalBounds().toFloat(), style);
}

bool QelModalContent::acceptsReturnKey() const
{
    // Contents that need Return for a new line override this with false.
    return true;
}

void QelModalContent::setUpHeader (juce::Label& prefix, juce::Label& title, const juce::String& titleText)
{
    addAndMakeVisible (prefix);
    prefix.setText ("Kobrix  |", juce::dontSendNotification);
    prefix.setFont (makeMontserratBoldFont (16.0f));
    prefix.setColour (juce::Label::textColourId, ThemeColours::cream);
    prefix.setJustificationType (juce::Justification::centredLeft);

    addAndMakeVisible (title);
    title.setText (titleText, juce::dontSendNotification);
    title.setFont (makeMontserratFont (16.0f));
    title.setColour (juce::Label::textColourId, ThemeColours::cream);
    title.setJustificationType (juce::Justification::centredLeft);
}

int QelModalContent::layoutHeader (juce::Label& prefix, juce::Label& title, int band) const
{
    const auto top = std::min (getHeight(), band);
    const auto headerHeight = std::max (0, top - 12);
    const auto innerWidth = std::max (0, getWidth() - 24);
    // Measured in the same bold 16-point font that setUpHeader gives the prefix; the two must
    // change together. The title then starts right after the measured prefix.
    const auto measured = static_cast<int> (std::ceil (measureTextWidth (makeMontserratBoldFont (16.0f), prefix.getText())));
    const auto prefixWidth = std::min (innerWidth, measured);

    // With the 48-pixel band, both labels sit at y 6, 36 pixels tall.
    prefix.setBounds (12, 6, prefixWidth, headerHeight);
    title.setBounds (12 + prefixWidth, 6, innerWidth - prefixWidth, headerHeight);
    return top;
}

void QelModalContent::setUpButton (BarButton& button)
{
    addAndMakeVisible (button);
    // Upper-cases whatever caption the button was constructed with.
    button.setButtonText (button.getButtonText().toUpperCase());
    button.setLightText (true);
    button.setFilledStyle (true);
    button.setHoverColour (ThemeColours::dialogPink);
    button.setCornerRadius (12.0f);
    button.setWantsKeyboardFocus (false);
    button.setMouseClickGrabsKeyboardFocus (false);
}

void QelModalContent::layoutButtons (BarButton& confirm, BarButton& cancel) const
{
    const auto y = getHeight() - buttonsBottomOffset;

    if (cancel.isVisible())
    {
        // On a 640-wide content the pair starts at (640 - 276) / 2 = 182, and cancel starts at
        // 330.
        const auto x = (getWidth() - (2 * buttonWidth + buttonGap)) / 2;
        confirm.setBounds (x, y, buttonWidth, buttonHeight);
        cancel.setBounds (x + buttonWidth + buttonGap, y, buttonWidth, buttonHeight);
    }
    else
    {
        // Alone, confirm is centred: (640 - 128) / 2 = 256.
        confirm.setBounds ((getWidth() - buttonWidth) / 2, y, buttonWidth, buttonHeight);
    }
}
}

#pragma once

#include "toolkit/EasedFade.h"
#include "toolkit/QelUiTicker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The flat rounded button of the whole interface (top bar, panels, state menu, dialogs). Three looks chosen
// by flags: plain (dark grey, white outline on hover), filled (dark grey or override colours, optionally
// blending toward a hover colour) and hover-fill (charcoal lightening to mid grey). The hover amount eases
// 0 -> 1 -> 0 over 150 ms on the shared ticker; the button is a ticker client only while that runs.
//
// Component properties set by the editor, read as bools (absent = false):
//   "menuHoverLock"   keep the hover when the pointer leaves (a menu opened from the button is showing)
//   "isPresetDisplay" paint as the preset-name display: always centred, inset 8 when the name is too long
class BarButton : public juce::Button,
                  public QelUiTicker::Client
{
public:
    BarButton (const juce::String& text, const juce::Font& captionFont);
    ~BarButton() override;

    // Called on a right-button press instead of clicking; the matching release is swallowed.
    std::function<void (const juce::MouseEvent&)> onRightClick;

    void setFont (const juce::Font& newFont);
    void setLightText (bool shouldBeLight);
    void setTextJustification (juce::Justification justification);
    void setTextInset (int pixels);
    void setFilledStyle (bool shouldBeFilled);
    void setHoverFillStyle (bool shouldHoverFill);
    // Rounds all four corners when r > 0, squares them all otherwise.
    void setCornerRadius (float r);
    void setRoundedCorners (float r, bool topLeft, bool topRight, bool bottomLeft, bool bottomRight);
    // Filled style only.
    void setColourOverride (juce::Colour background, juce::Colour text);
    void setHoverColour (juce::Colour colour);
    // Plain style only.
    void setHoverOutline (bool shouldDrawOutline);
    void setSelected (bool shouldBeSelected);

    bool isSelected() const noexcept { return selected; }
    float getCornerRadius() const noexcept { return cornerRadius; }
    bool isTopLeftRounded() const noexcept { return roundTopLeft; }
    bool isTopRightRounded() const noexcept { return roundTopRight; }
    bool isBottomLeftRounded() const noexcept { return roundBottomLeft; }
    bool isBottomRightRounded() const noexcept { return roundBottomRight; }
    float getHoverAmount() const noexcept { return hover.get(); }
    const juce::Font& getFont() const noexcept { return font; }

    // Eases the hover from where it is to the target (clamped to 0..1) over 150 ms.
    void animateHoverTo (float target);
    // The editor calls this when a menu opened from the button has closed.
    void fadeHoverOut();

    void tick() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    static constexpr juce::uint32 hoverDurationMs = 150;

protected:
    // The framework's over/down flags are ignored: the hover amount stands for both.
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    bool hasRoundedCorners() const noexcept;
    juce::Path cornerShape (juce::Rectangle<float> area, float radius) const;
    bool readFlag (const juce::Identifier& name) const;

    juce::Font font;
    bool selected = false;
    bool lightText = false;
    float cornerRadius = 12.0f;
    bool roundTopLeft = true, roundTopRight = true, roundBottomLeft = true, roundBottomRight = true;
    bool filledStyle = false;
    bool hoverFillStyle = false;
    bool useHoverColour = false;
    juce::Colour hoverColour { 0x00000000 };
    bool useColourOverride = false;
    juce::Colour overrideBackground { 0xFF2D2D2D };
    juce::Colour overrideText { 0xFFFFFFFF };
    bool hoverOutline = true;
    EasedFade hover { hoverDurationMs };
    juce::Justification textJustification { juce::Justification::centred };
    int textInset = 0;
    bool rightClickPending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BarButton)
};

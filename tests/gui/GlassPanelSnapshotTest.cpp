#include "GuiTestSupport.h"
#include "toolkit/GlassPanel.h"
#include "toolkit/InfoPanel.h"
#include "toolkit/InfoPanelToggleButton.h"
#include "toolkit/KobrixHitboxLNF.h"
#include "toolkit/QelUiTicker.h"
#include "toolkit/ThemeColours.h"

#include <EmbeddedResources.h>

// Pictures of the glass panels and the info panel's widgets, over the editor's background and over plain
// dark, to be looked at. A few pixels where the colours are known are checked.
namespace
{
    class GlassSnapshots : public GuiTestCase {};

    const juce::Image& editorBackground()
    {
        static const auto image = juce::ImageCache::getFromMemory (EmbeddedResources::PIVRA_BG_png, EmbeddedResources::PIVRA_BG_pngSize);
        return image;
    }

    // Paints a part of the 800 by 480 editor background (or plain dark) behind its children, as the
    // editor's background layer would.
    struct Backdrop final : juce::Component
    {
        Backdrop (juce::Rectangle<int> editorArea, bool plainDark) : area (editorArea), dark (plainDark)
        {
            setSize (area.getWidth(), area.getHeight());
            setOpaque (true);
        }

        void paint (juce::Graphics& g) override
        {
            if (dark)
            {
                g.fillAll (ThemeColours::nearBlack);
                return;
            }

            g.drawImage (editorBackground(), juce::Rectangle<int> (-area.getX(), -area.getY(), 800, 480).toFloat(),
                         juce::RectanglePlacement::stretchToFit);
            g.setColour (juce::Colours::black); // the panels find the framework's default fill, as in a paint
        }

        juce::Rectangle<int> area;
        bool dark;
    };

    struct GlassPane final : juce::Component
    {
        explicit GlassPane (PanelStyle s) : style (s) {}
        void paint (juce::Graphics& g) override { drawGlassPanel (g, getLocalBounds().toFloat(), style); }
        PanelStyle style;
    };

    PanelStyle withCorner12 (PanelStyle s)
    {
        s.cornerRadius = 12.0f;
        return s;
    }
}

TEST_F (GlassSnapshots, PanelsInBothStylesAtSeveralSizes)
{
    struct Style { const char* name; PanelStyle style; };
    struct Size { int width, height; juce::Point<int> at; };

    const Style styles[] { { "default", withCorner12 (getDefaultPanelStyle()) },
                           { "callout", withCorner12 (makeCalloutPanelStyle (ThemeColours::midGrey)) } };
    // The info panel's place, a dialog in the middle, a small call-out over the sliders.
    const Size sizes[] { { 240, 288, { 8, 72 } }, { 480, 180, { 160, 150 } }, { 192, 120, { 40, 200 } } };

    for (const auto& style : styles)
        for (const auto& size : sizes)
            for (const auto dark : { false, true })
            {
                const juce::Rectangle<int> panelArea (size.at.x, size.at.y, size.width, size.height);
                Backdrop backdrop (panelArea.expanded (40).getIntersection ({ 0, 0, 800, 480 }), dark);
                GlassPane pane (style.style);
                backdrop.addAndMakeVisible (pane);
                pane.setBounds (panelArea - backdrop.area.getPosition());

                const auto name = juce::String ("glass-") + style.name + "-" + juce::String (size.width) + "x"
                                + juce::String (size.height) + (dark ? "-dark" : "-bg");
                const auto image = GuiTest::saveSnapshot (backdrop, name);

                // The small one also at twice the size, for the edges and corners.
                if (size.width < 200)
                    GuiTest::saveSnapshot (backdrop, name + "-2x", 2.0f);

                // Outside the panel the backdrop shows untouched: no shadow spills around it.
                const auto outside = juce::Point<int> (pane.getRight() + 4, pane.getY() + size.height / 2);

                if (dark)
                    EXPECT_TRUE (GuiTest::coloursMatch (image.getPixelAt (outside.x, outside.y), ThemeColours::nearBlack, 0)) << name;
            }
}

TEST_F (GlassSnapshots, TheInfoPanelOverTheEditorBackground)
{
    Backdrop editor ({ 0, 0, 800, 480 }, false);
    InfoPanel panel;
    editor.addAndMakeVisible (panel);
    panel.setBounds (8, 72, 240, 288);

    for (const auto scale : { 1.0f, 2.0f })
    {
        const auto image = GuiTest::saveSnapshot (editor, "info-panel-" + juce::String (scale, 0) + "x", scale);

        // The glass darkens the light background it lies on.
        const auto inside = image.getPixelAt (juce::roundToInt (128 * scale), juce::roundToInt (216 * scale));
        EXPECT_LT (inside.getBrightness(), 0.25f) << inside.toString();
    }
}

TEST_F (GlassSnapshots, TheTogglesHighlightAtRestHalfAndFullHover)
{
    GuiTest::ManualClock clock;
    Backdrop corner ({ 0, 0, 192, 72 }, false);
    KobrixHitboxLNF lookAndFeel;
    InfoPanelToggleButton toggle ("infoToggle");
    toggle.setLookAndFeel (&lookAndFeel);

    for (const auto id : { juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId,
                           juce::TextButton::textColourOffId, juce::TextButton::textColourOnId })
        toggle.setColour (id, juce::Colours::transparentBlack);

    corner.addAndMakeVisible (toggle);
    toggle.setBounds (32, 0, 128, 64);

    const auto restPixel = GuiTest::saveSnapshot (corner, "info-toggle-rest", 2.0f).getPixelAt (40 * 2, 60 * 2);

    toggle.animateHoverTo (1.0f);

    for (const auto* name : { "info-toggle-half", "info-toggle-full" })
    {
        clock.advance (75);
        QelUiTicker::getInstance().tickClients();
        const auto pixel = GuiTest::saveSnapshot (corner, name, 2.0f).getPixelAt (40 * 2, 60 * 2);
        EXPECT_LT (pixel.getBrightness(), restPixel.getBrightness()) << name;
    }

    toggle.setLookAndFeel (nullptr);
}

/*
 * Paints each info panel as a glass panel in the default style with the panel's corner radius. The
 * style is built once, on first paint, and shared.
 */
#include "toolkit/InfoPanel.h"

#include "toolkit/GlassPanel.h"

namespace
{
    const PanelStyle& infoPanelStyle()
    {
        static const auto style = []
        {
            auto s = getDefaultPanelStyle();
            s.cornerRadius = InfoPanel::cornerRadius;
            return s;
        }();

        return style;
    }
}

InfoPanel::InfoPanel()
{
    setOpaque (false);
}

void InfoPanel::paint (juce::Graphics& g)
{
    drawGlassPanel (g, getLocalBounds().toFloat(), infoPanelStyle());
}

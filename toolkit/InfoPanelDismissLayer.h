#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A transparent layer over the whole editor while a panel is open: a press anywhere outside the panel is
// taken and reported through onDismiss; presses inside the panel's area fall through to whatever lies below.
class InfoPanelDismissLayer : public juce::Component
{
public:
    InfoPanelDismissLayer();

    // The panel whose area lets presses through; nullptr for none. Not owned: the layer notices when it goes.
    void setWatchedPanel (juce::Component* panel) noexcept { watchedPanel = panel; }
    juce::Component* getWatchedPanel() const noexcept { return watchedPanel.getComponent(); }

    // Called on every press the layer takes; the press goes nowhere else.
    std::function<void()> onDismiss;

    void mouseDown (const juce::MouseEvent& event) override;
    bool hitTest (int x, int y) override;

private:
    juce::Component::SafePointer<juce::Component> watchedPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoPanelDismissLayer)
};

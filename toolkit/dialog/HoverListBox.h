#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace QelDialog
{
    // A list box that knows which row is under the mouse. Moves over the row components reach it because
    // it listens to the mouse on the viewport's viewed component, nested children included.
    class HoverListBox : public juce::ListBox
    {
    public:
        HoverListBox (const juce::String& componentName, juce::ListBoxModel* model);
        ~HoverListBox() override;

        // -1 when the mouse is over no row.
        int getHoveredRow() const noexcept { return hoveredRow; }

        void mouseMove (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void resized() override;

    private:
        void listenToViewedComponent();
        void trackRowUnderMouse (const juce::MouseEvent& e);

        bool mouseListenerAdded = false;
        int hoveredRow = -1;
        juce::Component::SafePointer<juce::Component> listenedComponent;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HoverListBox)
    };
}

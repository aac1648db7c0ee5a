#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace QelDialog
{
    // What a dialog needs from the window it is shown in: a place to lay its overlay and a way to take it
    // down again. The implementer must be a juce::Component (the dialogs watch it through a SafePointer);
    // one that is not counts as no parent at all.
    class DialogParent
    {
    public:
        virtual ~DialogParent() = default;

        // Takes the overlay out of the pointer (leaving it empty), lays it visible over the whole parent,
        // makes it the top dialog and gives it keyboard focus. Returns the overlay, or null when the pointer
        // held nothing (an overlay left in the pointer was refused).
        virtual juce::Component* hostDialogOverlay (std::unique_ptr<juce::Component>& host) = 0;

        // Takes the overlay off its look-and-feel, clears its result callback, removes and destroys it.
        // Nothing happens for null or for an overlay this parent does not hold.
        virtual void removeDialogOverlay (juce::Component* host) = 0;
    };
}

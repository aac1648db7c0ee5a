#pragma once

#include "toolkit/dialog/QelDialogLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class BarButton;

namespace QelDialog
{
    // The base of every dialog content: a glass panel with rounded corners behind the content's children.
    // The content owns the look-and-feel that the dialog's setup installs on its host.
    class QelModalContent : public juce::Component
    {
    public:
        QelModalContent();
        ~QelModalContent() override;

        void paint (juce::Graphics& g) override;

        // Whether a plain Return on the dialog means "confirm".
        virtual bool acceptsReturnKey() const;

        QelDialogLookAndFeel lookAndFeel;

    protected:
        // The "Kobrix  |" prefix and the title, as every content shows them.
        void setUpHeader (juce::Label& prefix, juce::Label& title, const juce::String& titleText);
        // Lays the header out in the top band; returns the band's bottom (the content's top).
        int layoutHeader (juce::Label& prefix, juce::Label& title, int band) const;

        // A dialog button: upper-case caption, filled, pink on hover. It takes no keyboard focus, so a Tab
        // never parks the focus on it and Return keeps meaning "confirm".
        void setUpButton (BarButton& button);
        // The confirm button alone, or with the cancel button 20 pixels to its right; centred near the bottom.
        void layoutButtons (BarButton& confirm, BarButton& cancel) const;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QelModalContent)
    };
}

#pragma once

#include "toolkit/BarButton.h"
#include "toolkit/dialog/QelModalContent.h"

namespace QelDialog
{
    // A message with one or two buttons, 480 by 180. An empty cancel text leaves the confirm button alone.
    class ConfirmContent : public QelModalContent
    {
    public:
        ConfirmContent (const juce::String& title, const juce::String& message,
                        const juce::String& confirmText, const juce::String& cancelText);

        void resized() override;

        juce::Label prefixLabel;
        juce::Label titleLabel;
        juce::Label messageLabel;
        BarButton confirmButton;
        BarButton cancelButton;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfirmContent)
    };
}

#pragma once

#include "toolkit/BarButton.h"
#include "toolkit/dialog/QelModalContent.h"

#include <functional>

namespace QelDialog
{
    // A prompt, a text field and "CONFIRM" / "CANCEL", 640 by 384. With confirmOnReturn the field is a single
    // line and Return in it submits; without, it takes several lines and Return starts a new one.
    class TextInputContent : public QelModalContent
    {
    public:
        TextInputContent (const juce::String& title, const juce::String& prompt, const juce::String& initialText,
                          bool confirmOnReturn);

        void resized() override;
        bool acceptsReturnKey() const override;

        // Called by Return in the field when confirmOnReturn is set.
        std::function<void()> onSubmit;

        juce::Label prefixLabel;
        juce::Label titleLabel;
        juce::Label promptLabel;
        juce::TextEditor textEditor;
        BarButton confirmButton;
        BarButton cancelButton;

    private:
        bool confirmOnReturn;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextInputContent)
    };
}

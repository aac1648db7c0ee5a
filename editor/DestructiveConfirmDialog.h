#pragma once

#include "toolkit/dialog/ConfirmDialog.h"

#include <functional>

namespace PivraDialogs
{
    // A question whose confirmation destroys something (overwriting or deleting a preset). A Return that
    // arrives soon after it opens is the tail of the previous dialog (a key repeat, a double tap) and is not
    // taken; the buttons and Escape work at once.
    class DestructiveConfirmContent : public QelDialog::ConfirmContent
    {
    public:
        DestructiveConfirmContent (const juce::String& title, const juce::String& message,
                                   const juce::String& confirmText, const juce::String& cancelText);

        bool acceptsReturnKey() const override;

        static constexpr juce::uint32 returnGuardMs = 300;

    private:
        juce::uint32 openedAt;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DestructiveConfirmContent)
    };

    // As QelDialog::showConfirmDialog, with the Return guard above.
    void showDestructiveConfirmDialog (QelDialog::DialogParent* parent, const juce::String& title,
                                       const juce::String& message, const juce::String& confirmText,
                                       const juce::String& cancelText, std::function<void (int result)> callback);
}

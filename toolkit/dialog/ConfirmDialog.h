#pragma once

#include "toolkit/dialog/ConfirmContent.h"
#include "toolkit/dialog/DialogCompletion.h"
#include "toolkit/dialog/DialogParent.h"

#include <functional>

namespace QelDialog
{
    struct ConfirmDialogText
    {
        juce::String title;
        juce::String message;
        juce::String confirmText;
        juce::String cancelText;
    };

    // The confirm button gives 1 and the cancel button 0; the content's look-and-feel goes onto the host.
    void wireConfirmContent (ConfirmContent* content, juce::Component* host, DialogCompletion completion);

    // A message with one or two buttons: an empty confirm text reads "OK", an empty cancel text leaves the
    // confirm button alone. The result is 1 (confirm, Return) or 0 (cancel, Escape), delivered once.
    void showConfirmDialog (DialogParent* parent, const juce::String& title, const juce::String& message,
                            const juce::String& confirmText, const juce::String& cancelText,
                            std::function<void (int result)> callback);
}

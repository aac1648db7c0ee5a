/*
 * Shows a confirm dialog by handing showEmbeddedDialog three pieces: a factory that builds the
 * content from copied texts, wireConfirmContent to bind the buttons to the dialog's completion,
 * and an adapter that forwards the integer result to the caller.
 */
#include "toolkit/dialog/ConfirmDialog.h"

#include "toolkit/dialog/ShowEmbeddedDialog.h"

namespace QelDialog
{
// Does nothing without both a content and a host, which leaves the buttons with no action.
void wireConfirmContent (ConfirmContent* content, juce::Component* host, DialogCompletion completion)
{
    if (content == nullptr || host == nullptr)
        return;

    // Each click calls a copy: the completion destroys the button and its onClick along with the dialog.
    content->confirmButton.onClick = [completion] { const auto local = completion; local (1); };
    content->cancelButton.onClick = [completion] { const auto local = completion; local (0); };

    // The host then uses the content's look-and-feel, which EmbeddedDialogHost's destructor
    // releases before it destroys the content.
    if (&host->getLookAndFeel() != &content->lookAndFeel)
        host->setLookAndFeel (&content->lookAndFeel);
}

void showConfirmDialog (DialogParent* parent, const juce::String& title, const juce::String& message,
                        const juce::String& confirmText, const juce::String& cancelText,
                        std::function<void (int result)> callback)
{
    // The factory captures the texts by value, so it does not depend on the caller's string
    // references outliving this call.
    const ConfirmDialogText text { title, message, confirmText, cancelText };

    MakeContent<ConfirmContent> make = [text]
    {
        return std::make_unique<ConfirmContent> (text.title, text.message, text.confirmText, text.cancelText);
    };

    // The adapter ignores the content pointer and calls the caller's callback only if it was set,
    // so an empty callback just closes the dialog.
    ContentResult<ConfirmContent> result = [callback = std::move (callback)] (ConfirmContent*, int r)
    {
        if (callback)
            callback (r);
    };

    showEmbeddedDialog<ConfirmContent> (parent, std::move (make), wireConfirmContent, std::move (result));
}
}

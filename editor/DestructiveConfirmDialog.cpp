/*
 * Builds a confirmation dialog that refuses the Return key until returnGuardMs have passed since
 * its content was made, and shows it through the shared embedded-dialog helper. The constructor
 * stamps openedAt from UiClock, and acceptsReturnKey compares the elapsed count with the guard.
 * showDestructiveConfirmDialog hands showEmbeddedDialog three lambdas: one makes the content, one
 * wires it to its host as an ordinary confirm dialog, and one passes the result code on to the
 * caller.
 */
#include "editor/DestructiveConfirmDialog.h"

#include "toolkit/UiClock.h"
#include "toolkit/dialog/ShowEmbeddedDialog.h"

namespace PivraDialogs
{
DestructiveConfirmContent::DestructiveConfirmContent (const juce::String& title, const juce::String& message,
                                                      const juce::String& confirmText, const juce::String& cancelText)
    : ConfirmContent (title, message, confirmText, cancelText),
      openedAt (UiClock::now())
{
}

// With returnGuardMs at 300, a Return arriving 120 UiClock units after opening is refused, and one
// arriving at 300 or later is taken.
bool DestructiveConfirmContent::acceptsReturnKey() const
{
    // Unsigned difference: correct across the counter's wrap.
    return UiClock::now() - openedAt >= returnGuardMs;
}

void showDestructiveConfirmDialog (QelDialog::DialogParent* parent, const juce::String& title,
                                   const juce::String& message, const juce::String& confirmText,
                                   const juce::String& cancelText, std::function<void (int result)> callback)
{
    // The four strings are captured by value, so the maker stays usable after this function has
    // returned.
    QelDialog::MakeContent<DestructiveConfirmContent> make = [title, message, confirmText, cancelText]
    {
        return std::make_unique<DestructiveConfirmContent> (title, message, confirmText, cancelText);
    };

    QelDialog::SetUpContent<DestructiveConfirmContent> setup =
        [] (DestructiveConfirmContent* content, juce::Component* host, QelDialog::DialogCompletion completion)
    {
        QelDialog::wireConfirmContent (content, host, std::move (completion));
    };

    QelDialog::ContentResult<DestructiveConfirmContent> result =
        [callback = std::move (callback)] (DestructiveConfirmContent*, int r)
    {
        // A null callback is allowed; the result is then dropped.
        if (callback)
            callback (r);
    };

    QelDialog::showEmbeddedDialog<DestructiveConfirmContent> (parent, std::move (make), std::move (setup), std::move (result));
}
}

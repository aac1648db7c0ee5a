/*
 * Builds the confirm dialog's content: a header from the shared modal base, a centred message
 * label and a confirm and a cancel button. It sizes itself to 480 by 180 and lays out the header,
 * then the message beneath it, then the buttons.
 */
#include "toolkit/dialog/ConfirmContent.h"

#include "toolkit/EmbeddedTypefaces.h"

#include <algorithm>

namespace QelDialog
{
// An empty confirm text makes the button read "OK".
ConfirmContent::ConfirmContent (const juce::String& title, const juce::String& message,
                                const juce::String& confirmText, const juce::String& cancelText)
    : confirmButton (confirmText.isEmpty() ? juce::String ("OK") : confirmText, makeMontserratFont (15.0f)),
      cancelButton (cancelText.isEmpty() ? juce::String ("CANCEL") : cancelText, makeMontserratFont (15.0f))
{
    setUpHeader (prefixLabel, titleLabel, title);

    addAndMakeVisible (messageLabel);
    messageLabel.setText (message, juce::dontSendNotification);
    messageLabel.setFont (makeMontserratFont (15.0f));
    messageLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    messageLabel.setJustificationType (juce::Justification::centred);

    setUpButton (confirmButton);
    setUpButton (cancelButton);

    // Hiding the button is all that an empty cancel text does here; layoutButtons decides how the
    // confirm button sits when it is alone.
    if (cancelText.isEmpty())
        cancelButton.setVisible (false);

    setSize (480, 180);
}

void ConfirmContent::resized()
{
    const auto top = layoutHeader (prefixLabel, titleLabel, 40);
    // The message starts 6 px under the header, is inset 14 px on each side and is at most 68 px
    // tall. For example, with the header ending at 50 in a 180 px dialog, the height is min(130,
    // 80) - 12 = 68; both sizes are floored at 0.
    messageLabel.setBounds (14, top + 6, std::max (0, getWidth() - 28), std::max (0, std::min (getHeight() - top, 80) - 12));
    layoutButtons (confirmButton, cancelButton);
}
}

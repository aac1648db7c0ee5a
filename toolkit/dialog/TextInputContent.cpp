/*
 * Lays out a titled dialog with a prompt, a text field and CONFIRM and CANCEL buttons. The
 * constructor builds the children, and the confirmOnReturn flag switches the field between one
 * line with Return submitting and several lines with Return breaking the line. acceptsReturnKey
 * reports that flag. The submit path runs through onSubmit, which the dialog's setup assigns after
 * construction.
 */
#include "toolkit/dialog/TextInputContent.h"

#include "toolkit/EmbeddedTypefaces.h"
#include "toolkit/ThemeColours.h"

#include <algorithm>

namespace QelDialog
{
TextInputContent::TextInputContent (const juce::String& title, const juce::String& prompt,
                                    const juce::String& initialText, bool shouldConfirmOnReturn)
    : confirmButton ("CONFIRM", makeMontserratFont (15.0f)),
      cancelButton ("CANCEL", makeMontserratFont (15.0f)),
      confirmOnReturn (shouldConfirmOnReturn)
{
    setUpHeader (prefixLabel, titleLabel, title);

    addAndMakeVisible (promptLabel);
    promptLabel.setText (prompt, juce::dontSendNotification);
    promptLabel.setFont (makeMontserratFont (16.0f));
    promptLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    promptLabel.setJustificationType (juce::Justification::centred);

    addAndMakeVisible (textEditor);
    // The second argument wraps long words in the multi-line mode.
    textEditor.setMultiLine (! confirmOnReturn, true);
    textEditor.setReturnKeyStartsNewLine (! confirmOnReturn);
    textEditor.setFont (makeMontserratFont (16.0f));
    // Setting the initial text sends no change notification.
    textEditor.setText (initialText, false);
    textEditor.setColour (juce::TextEditor::backgroundColourId, ThemeColours::darkGrey);
    textEditor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    textEditor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    // Both outlines are transparent because the look-and-feel draws the focus ring itself.
    textEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    // A translucent pink behind selected text, which stays white through the next colour.
    textEditor.setColour (juce::TextEditor::highlightColourId, ThemeColours::dialogPink.withAlpha (static_cast<juce::uint8> (0x42)));
    textEditor.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    textEditor.setColour (juce::CaretComponent::caretColourId, ThemeColours::dialogPink);
    textEditor.setColour (juce::ScrollBar::thumbColourId, juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x80)));
    textEditor.setColour (juce::ScrollBar::trackColourId, ThemeColours::charcoal);
    textEditor.setJustification (juce::Justification::centred);
    textEditor.setPopupMenuEnabled (true);

    setUpButton (confirmButton);
    setUpButton (cancelButton);

    if (confirmOnReturn)
    {
        // Only the single-line mode gets this handler; otherwise Return stays in the field as a
        // new line.
        textEditor.onReturnKey = [this]
        {
            // Submitting may close the dialog and destroy this content: call a copy, touch nothing after.
            if (auto submit = onSubmit)
                submit();
        };
    }

    setSize (640, 384);
}

void TextInputContent::resized()
{
    const auto top = layoutHeader (prefixLabel, titleLabel, 48);
    const auto promptBand = std::min (getHeight() - top, 40);
    promptLabel.setBounds (12, top + 6, std::max (0, getWidth() - 24), std::max (0, promptBand - 12));
    textEditor.setBounds (24, top + 6 + promptBand, std::max (0, getWidth() - 48),
                          std::max (0, std::min (getHeight() - top - promptBand, getHeight() - 160) - 12));
    layoutButtons (confirmButton, cancelButton);
}

bool TextInputContent::acceptsReturnKey() const
{
    // A multi-line field answers false, so Return there is typed into the text instead of
    // confirming.
    return confirmOnReturn;
}
}

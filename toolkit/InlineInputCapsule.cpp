/*
 * Runs a text field through three states. openOver places and focuses it and starts the fade-in.
 * close passes the trimmed text to onCommit or calls onCancel, once, and then the closing fade
 * ends with the capsule deleting itself. Return, focus loss and Escape reach close through the
 * editor's callbacks, and outside presses reach it through the global mouse listener added on
 * open.
 */
#include "toolkit/InlineInputCapsule.h"

#include "toolkit/EmbeddedTypefaces.h"
#include "toolkit/UiClock.h"

InlineInputCapsule::InlineInputCapsule()
{
    setOpaque (false);
    setAlpha (0.0f);
    setVisible (false);
}

InlineInputCapsule::~InlineInputCapsule()
{
    // Nothing may reach the owner once deletion has begun: the text field loses focus as it goes.
    capsuleState = closing;
    editor.onReturnKey = nullptr;
    editor.onEscapeKey = nullptr;
    editor.onFocusLost = nullptr;
    stopListening();
    stopTimer();
}

void InlineInputCapsule::openOver (juce::Component& parent, juce::Rectangle<int> area, juce::Colour textColour)
{
    // Listening on the whole desktop lets a press on any other component commit. The flag makes
    // sure stopListening removes the listener only once.
    juce::Desktop::getInstance().addGlobalMouseListener (this);
    listening = true;

    parent.addAndMakeVisible (this);
    // The capsule is centred on the area. For example, an area at (100, 40) sized 80 x 20 gives a
    // 64 x 32 capsule at (108, 34).
    setBounds (area.getX() + area.getWidth() / 2 - width / 2, area.getY() + area.getHeight() / 2 - height / 2, width, height);

    const auto font = makeJostFont (26.0f);
    const auto fieldHeight = juce::roundToInt (font.getHeight()) + 2;
    addAndMakeVisible (editor);
    editor.setBounds (8, juce::jmax (0, (getHeight() - fieldHeight) / 2), juce::jmax (0, getWidth() - 16), fieldHeight);
    editor.setOpaque (false);

    editor.setJustification (juce::Justification::centred);
    editor.setMultiLine (false, true);
    editor.setReturnKeyStartsNewLine (false);
    editor.setScrollbarsShown (false);
    editor.setSelectAllWhenFocused (false);
    editor.setFont (font);

    // Background, outlines and the selection highlight are cleared so only the text and caret show
    // over the label beneath.
    for (const auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                           juce::TextEditor::focusedOutlineColourId, juce::TextEditor::highlightColourId })
        editor.setColour (id, juce::Colours::transparentBlack);

    for (const auto id : { (int) juce::TextEditor::textColourId, (int) juce::CaretComponent::caretColourId,
                           (int) juce::TextEditor::highlightedTextColourId })
        editor.setColour (id, textColour);

    editor.applyColourToAllText (textColour);
    editor.setText ({}, false);
    editor.grabKeyboardFocus();
    editor.setCaretVisible (true);

    // The callbacks are set after the focus grab, so the grab itself cannot trigger a commit.
    editor.onReturnKey = [this] { commitAndClose(); };
    editor.onFocusLost = [this] { commitAndClose(); };
    editor.onEscapeKey = [this] { cancelAndClose(); };

    setVisible (true);
    capsuleState = opening;
    stateStartMs = UiClock::now();
    startTimer (timerMs);
    toFront (true);
}

void InlineInputCapsule::commitAndClose() { close (true); }
void InlineInputCapsule::cancelAndClose() { close (false); }

void InlineInputCapsule::close (bool commit)
{
    // A second close, such as focus loss after Return or a press after Escape, stops here, so the
    // owner hears at most one commit or cancel.
    if (capsuleState == closing)
        return;

    capsuleState = closing;
    stopListening();
    // The owner's callbacks may delete the capsule. The safe pointer detects that, and the
    // fade-out is then skipped.
    juce::Component::SafePointer<InlineInputCapsule> self (this);

    if (commit && onCommit != nullptr)
        onCommit (editor.getText().trim());
    else if (! commit && onCancel != nullptr)
        onCancel();

    if (self == nullptr)
        return;

    stateStartMs = UiClock::now();
    startTimer (timerMs);
}

void InlineInputCapsule::stopListening()
{
    if (listening)
        juce::Desktop::getInstance().removeGlobalMouseListener (this);

    listening = false;
}

void InlineInputCapsule::mouseDown (const juce::MouseEvent& e)
{
    // The event's own screen position, not the pointer's: the press is what decides.
    if (capsuleState != closing && ! getScreenBounds().contains (e.getScreenPosition()))
        commitAndClose();
}

void InlineInputCapsule::timerCallback()
{
    const auto elapsed = (float) (UiClock::now() - stateStartMs);

    if (capsuleState == opening)
    {
        // For example, 32 ms into the 50 ms fade-in gives alpha 0.64.
        const auto p = juce::jlimit (0.0f, 1.0f, elapsed / (float) fadeInMs);
        setAlpha (p);

        if (p >= 1.0f)
        {
            capsuleState = open;
            stopTimer();
        }
    }
    else if (capsuleState == closing)
    {
        const auto p = juce::jlimit (0.0f, 1.0f, elapsed / (float) fadeOutMs);
        setAlpha (1.0f - p);

        if (p >= 1.0f)
        {
            stopTimer();

            if (onClosed != nullptr)
                onClosed();

            delete this;
        }
    }
    else
    {
        // In the open state no fade runs, so a tick only stops the timer.
        stopTimer();
    }
}

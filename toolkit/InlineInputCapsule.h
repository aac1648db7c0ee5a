#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A small transparent text field that fades in over a slider's value label to take a typed value.
// Return, loss of focus or a press anywhere outside it commits; Escape cancels. Either way it fades out
// and deletes itself, so it is always made with new. It commits or cancels at most once. Message thread
// only.
class InlineInputCapsule : public juce::Component,
                           public juce::Timer
{
public:
    enum State : int
    {
        opening = 0,
        open = 1,
        closing = 2
    };

    static constexpr int width = 64;
    static constexpr int height = 32;
    static constexpr int fadeInMs = 50;
    static constexpr int fadeOutMs = 50;
    static constexpr int timerMs = 16;

    InlineInputCapsule();
    ~InlineInputCapsule() override;

    std::function<void (const juce::String&)> onCommit;
    std::function<void()> onCancel;
    // At the end of the closing fade, just before the capsule deletes itself.
    std::function<void()> onClosed;

    // Shows the capsule as a child of the parent, centred on the area, with the text field focused.
    void openOver (juce::Component& parent, juce::Rectangle<int> area, juce::Colour textColour);
    void commitAndClose();
    void cancelAndClose();

    int getState() const noexcept { return capsuleState; }
    juce::TextEditor& getTextEditor() noexcept { return editor; }

    // Also called, as a global mouse listener, for presses on every other component.
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override {}
    void timerCallback() override;

private:
    void close (bool commit);
    void stopListening();

    juce::TextEditor editor;
    int capsuleState = open;
    juce::uint32 stateStartMs = 0;
    bool listening = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InlineInputCapsule)
};

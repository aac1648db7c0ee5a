#pragma once

#include "toolkit/QelUiTicker.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

// Ties a control to a parameter without posting anything from the thread that moved the parameter. The
// parameter's listener runs on that thread (the audio thread, under a host's automation): on the message
// thread it shows the value at once, anywhere else it only marks the control stale, and the shared ticker
// shows the value at its next tick. The gestures begun through it are counted: whatever is still open when
// it goes (the view closed in the middle of a drag) is ended then, once. Message thread only, except the
// listener.
class ParameterLink final : private juce::AudioProcessorParameter::Listener,
                            private QelUiTicker::Client
{
public:
    ParameterLink (juce::RangedAudioParameter& parameterToFollow, std::function<void (float)> showPlainValue);
    ~ParameterLink() override;

    // Shows the parameter's current value.
    void sendInitialUpdate();

    void beginGesture();
    // Ends a gesture begun here; without one open it does nothing.
    void endGesture();
    // Set only when the value differs from the parameter's, as the host hears every set.
    void setValueAsPartOfGesture (float plainValue);
    void setValueAsCompleteGesture (float plainValue);

    int getNumOpenGestures() const noexcept { return openGestures; }

private:
    void parameterValueChanged (int, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void tick() override;
    bool differsFromParameter (float normalised) const noexcept;

    juce::RangedAudioParameter& parameter;
    const std::function<void (float)> show;
    std::atomic<bool> stale { false };
    int openGestures = 0;

    JUCE_DECLARE_NON_COPYABLE (ParameterLink)
};

// A slider on a parameter: the slider takes the parameter's range and default (a double-click or alt-click
// returns to it), a drag is one host gesture, and a change outside a drag reaches the host without one.
class PolledSliderAttachment final : private juce::Slider::Listener
{
public:
    PolledSliderAttachment (juce::RangedAudioParameter& parameter, juce::Slider& sliderToControl);
    ~PolledSliderAttachment() override;

private:
    void show (float plainValue);
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override { link.beginGesture(); }
    void sliderDragEnded (juce::Slider*) override { link.endGesture(); }

    juce::Slider& slider;
    bool ignoreCallbacks = false;
    // Ends a gesture still open when it goes. The slider is no longer heard by then: the destructor's body
    // stops listening before any member is destroyed, so that ending sends nothing back to the host.
    ParameterLink link;

    JUCE_DECLARE_NON_COPYABLE (PolledSliderAttachment)
};

// A toggle button on a parameter: a click is one complete host gesture. A change from elsewhere sets the
// toggle state with a click notification, as the button's own listeners expect of a parameter change.
class PolledButtonAttachment final : private juce::Button::Listener
{
public:
    PolledButtonAttachment (juce::RangedAudioParameter& parameter, juce::Button& buttonToControl);
    ~PolledButtonAttachment() override;

private:
    void show (float plainValue);
    void buttonClicked (juce::Button*) override;

    juce::Button& button;
    bool ignoreCallbacks = false;
    ParameterLink link;

    JUCE_DECLARE_NON_COPYABLE (PolledButtonAttachment)
};

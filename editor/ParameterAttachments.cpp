/*
 * Implements ParameterLink and the slider and button attachments built on it. A link listens to
 * its parameter and registers with the shared UI ticker. A value that arrives on the message
 * thread is shown at once through the show callback. A value from any other thread only sets the
 * atomic stale flag, which the next tick clears before reading the parameter again. Each
 * attachment owns a link whose show callback writes the control with ignoreCallbacks raised, so
 * the control's own listener never echoes that value back. User changes go the other way, through
 * setValueAsPartOfGesture or setValueAsCompleteGesture.
 */
#include "editor/ParameterAttachments.h"

ParameterLink::ParameterLink (juce::RangedAudioParameter& parameterToFollow, std::function<void (float)> showPlainValue)
    : parameter (parameterToFollow),
      show (std::move (showPlainValue))
{
    parameter.addListener (this);
    QelUiTicker::getInstance().addClient (this);
}

ParameterLink::~ParameterLink()
{
    // The ticker is left first, so no tick can call show while the link is being taken apart.
    QelUiTicker::getInstance().removeClient (this);
    // Taken under the parameter's listener lock: once it returns, no other thread is inside the listener.
    parameter.removeListener (this);

    // endGesture lowers openGestures on each pass, so every gesture still open gets exactly one
    // matching endChangeGesture and the loop stops at zero.
    while (openGestures > 0)
        endGesture();
}

void ParameterLink::sendInitialUpdate()
{
    // The mark is cleared before the read, so a change marked after this point still reaches the
    // next tick.
    stale = false;
    show (parameter.convertFrom0to1 (parameter.getValue()));
}

void ParameterLink::parameterValueChanged (int, float newValue)
{
    // Asking whether this thread holds the message manager's lock (as the message thread always does) takes
    // no lock; asking whether it is the message thread would.
    // The stale mark stays: another thread may have moved the parameter again since this value.
    if (juce::MessageManager::existsAndIsLockedByCurrentThread())
        show (parameter.convertFrom0to1 (newValue));
    else
        stale = true;
}

void ParameterLink::tick()
{
    // exchange reads and clears the mark in one step. A mark set by the audio thread just after
    // this call survives for the next tick and is not lost.
    if (stale.exchange (false))
        show (parameter.convertFrom0to1 (parameter.getValue()));
}

bool ParameterLink::differsFromParameter (float normalised) const noexcept
{
    // The comparison is made on the normalised value, the form the parameter stores, so plain-unit
    // rounding cannot hide a real difference.
    return ! juce::approximatelyEqual (parameter.getValue(), normalised);
}

void ParameterLink::beginGesture()
{
    ++openGestures;
    parameter.beginChangeGesture();
}

void ParameterLink::endGesture()
{
    // An end with no matching begin, such as a drag-end after the destructor's loop, sends nothing
    // to the host.
    if (openGestures == 0)
        return;

    --openGestures;
    parameter.endChangeGesture();
}

void ParameterLink::setValueAsPartOfGesture (float plainValue)
{
    const auto normalised = parameter.convertTo0to1 (plainValue);

    if (differsFromParameter (normalised))
        parameter.setValueNotifyingHost (normalised);
}

void ParameterLink::setValueAsCompleteGesture (float plainValue)
{
    const auto normalised = parameter.convertTo0to1 (plainValue);

    if (! differsFromParameter (normalised))
        return;

    // The set is bracketed by its own begin and end, so the host sees one whole gesture for a
    // click.
    beginGesture();
    parameter.setValueNotifyingHost (normalised);
    endGesture();
}

//==============================================================================
PolledSliderAttachment::PolledSliderAttachment (juce::RangedAudioParameter& parameter, juce::Slider& sliderToControl)
    : slider (sliderToControl),
      link (parameter, [this] (float plainValue) { show (plainValue); })
{
    // Typed text is parsed by the parameter and returned in plain units. Displayed text is the
    // parameter's own text for the normalised form of the slider's value.
    slider.valueFromTextFunction = [&parameter] (const juce::String& text) { return (double) parameter.convertFrom0to1 (parameter.getValueForText (text)); };
    slider.textFromValueFunction = [&parameter] (double value) { return parameter.getText (parameter.convertTo0to1 ((float) value), 0); };
    // The default is stored normalised and is converted to plain units for the slider.
    slider.setDoubleClickReturnValue (true, parameter.convertFrom0to1 (parameter.getDefaultValue()));

    // The slider's range converts through the parameter's own, whatever its mapping.
    auto range = parameter.getNormalisableRange();

    // Each lambda works on its own mutable copy of the parameter's range. It overwrites start and
    // end with the bounds the slider passes in, then applies the parameter's mapping, so the skew
    // or custom conversions carry over unchanged.
    auto from0To1 = [range] (double start, double end, double normalised) mutable
    {
        range.start = (float) start;
        range.end = (float) end;
        return (double) range.convertFrom0to1 ((float) normalised);
    };

    auto to0To1 = [range] (double start, double end, double plain) mutable
    {
        range.start = (float) start;
        range.end = (float) end;
        return (double) range.convertTo0to1 ((float) plain);
    };

    auto snapToLegal = [range] (double start, double end, double plain) mutable
    {
        range.start = (float) start;
        range.end = (float) end;
        return (double) range.snapToLegalValue ((float) plain);
    };

    juce::NormalisableRange<double> sliderRange { (double) range.start, (double) range.end, std::move (from0To1),
                                                  std::move (to0To1), std::move (snapToLegal) };
    // These fields are copied so that the slider's own range agrees with the parameter's on step
    // size and skew.
    sliderRange.interval = range.interval;
    sliderRange.skew = range.skew;
    sliderRange.symmetricSkew = range.symmetricSkew;
    slider.setNormalisableRange (sliderRange);

    // The first value is shown before the listener is added, so it is never sent back to the
    // parameter. The explicit valueChanged gives the slider's own override a call for that value.
    link.sendInitialUpdate();
    slider.valueChanged();
    slider.addListener (this);
}

PolledSliderAttachment::~PolledSliderAttachment()
{
    slider.removeListener (this);
}

void PolledSliderAttachment::show (float plainValue)
{
    // The flag is restored when the scope ends. Because notification is synchronous, the slider's
    // listener runs inside this scope, sees the flag and does not write back.
    const juce::ScopedValueSetter<bool> showing (ignoreCallbacks, true);
    slider.setValue (plainValue, juce::sendNotificationSync);
}

void PolledSliderAttachment::sliderValueChanged (juce::Slider*)
{
    if (! ignoreCallbacks)
        link.setValueAsPartOfGesture ((float) slider.getValue());
}

//==============================================================================
PolledButtonAttachment::PolledButtonAttachment (juce::RangedAudioParameter& parameter, juce::Button& buttonToControl)
    : button (buttonToControl),
      link (parameter, [this] (float plainValue) { show (plainValue); })
{
    link.sendInitialUpdate();
    button.addListener (this);
}

PolledButtonAttachment::~PolledButtonAttachment()
{
    button.removeListener (this);
}

void PolledButtonAttachment::show (float plainValue)
{
    const juce::ScopedValueSetter<bool> showing (ignoreCallbacks, true);
    // Any plain value from 0.5 up shows as on; for example, 0.0 shows off and 1.0 shows on.
    button.setToggleState (plainValue >= 0.5f, juce::sendNotificationSync);
}

void PolledButtonAttachment::buttonClicked (juce::Button*)
{
    if (! ignoreCallbacks)
        link.setValueAsCompleteGesture (button.getToggleState() ? 1.0f : 0.0f);
}

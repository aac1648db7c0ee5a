/*
 * Extends a slider so that pressing or dragging it shows its value, either by cross-fading a
 * linked label from its caption to the value and back or by painting the value over the slider,
 * and lets a double-click type a value in. Mouse handlers start the display, and one timer drives
 * whichever fade is running: labelFadeTick steps the label through the LabelFade states, while
 * paintedFadeTick fades the painted value. Typed text goes through getValueFromText, which also
 * decides the filter sliders' OFF values, and reaches the host as a single gesture. The
 * inlineEditActive flag suspends painting, label updates and timer fades until the entry closes.
 */
#include "toolkit/InteractiveSlider.h"

#include "toolkit/EmbeddedTypefaces.h"
#include "toolkit/InlineInputCapsule.h"
#include "toolkit/UiClock.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace
{
    // These are the filter sliders' audible range in Hz. The two Off values sit just outside it: 0
    // is below the high-pass minimum and 20001 is above the low-pass maximum.
    constexpr double filterMinimumHz = 10.0;
    constexpr double filterMaximumHz = 20000.0;
    constexpr double highPassOff = 0.0;
    constexpr double lowPassOff = 20001.0;

    // A typed number is outside input, and hosts may set a decimal-comma locale: the whole text must be one
    // number in the C form, or it is not taken at all ("1.5dB", "1,5", "0x10", "nan" and "inf" are not).
    std::optional<double> parseTypedNumber (const juce::String& trimmed)
    {
        const auto utf8 = trimmed.toStdString();
        std::string_view text (utf8);

        // from_chars accepts a leading minus but not a plus, so one plus is stripped here. A sign
        // left after it, as in "++5" or "+-5", rejects the text.
        if (! text.empty() && text.front() == '+')
        {
            text.remove_prefix (1);

            if (text.empty() || text.front() == '+' || text.front() == '-')
                return std::nullopt;
        }

        double value = 0.0;
        const auto end = text.data() + text.size();
        const auto [last, error] = std::from_chars (text.data(), end, value, std::chars_format::general);

        // The empty check catches a lone "+". Requiring last to reach the end rejects any unparsed
        // tail, and from_chars ignores the locale, so a comma never counts as a decimal point.
        // Infinities and NaN can get through from_chars and are dropped by isfinite.
        if (text.empty() || error != std::errc() || last != end || ! std::isfinite (value))
            return std::nullopt;

        return value;
    }

    // -0.0 compares equal to 0.0, so any zero comes back as +0.0 and no minus sign reaches later
    // formatting or comparisons.
    double withoutNegativeZero (double value) noexcept { return value == 0.0 ? 0.0 : value; }

    // "-0.00" and "-0" read as zero.
    juce::String withoutMinusOnZero (const juce::String& text)
    {
        // Only a minus followed by nothing but zeros and points is dropped: "-0.00" becomes
        // "0.00", while "-0.01" stays as it is. The length test keeps a lone "-" unchanged.
        if (text.startsWithChar ('-') && text.length() > 1 && text.substring (1).containsOnly ("0."))
            return text.substring (1);

        return text;
    }
}

//==============================================================================
InteractiveSlider::InteractiveSlider()
    : valueFontFamily (EmbeddedTypefaces::getJostFamilyName())
{
    // There is no built-in text box, because the value is shown by paint or by the linked label
    // instead.
    setTextBoxIsEditable (false);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
}

InteractiveSlider::~InteractiveSlider()
{
    // Deletes any capsule or edit label whose callbacks point into this slider and puts the linked
    // label's caption back before the fade timer is stopped.
    dismissInlineEditor();
    stopTimer();
}

void InteractiveSlider::setValueLabel (juce::Label* label)
{
    valueLabel = label;

    // Passing null makes later presses and double-clicks use the painted display.
    if (label != nullptr && labelCaption.isEmpty())
        labelCaption = label->getText();
}

void InteractiveSlider::setValueFont (const juce::String& family, int styleFlags)
{
    valueFontFamily = family;
    valueFontStyle = styleFlags;
}

juce::Font InteractiveSlider::makeValueFont() const
{
    return makeValueFont (valueFontFamily, valueFontHeight, valueFontStyle);
}

// The font is chosen by a case-insensitive substring of the family name. A Jost family ignores
// styleFlags, a Montserrat family uses only the bold flag to pick between its two faces, and any
// other family goes to the normal font lookup with the flags as given.
juce::Font InteractiveSlider::makeValueFont (const juce::String& family, float height, int styleFlags)
{
    const auto lower = family.toLowerCase();

    if (lower.contains ("jost"))
        return makeJostFont (height);

    if (lower.contains ("montserrat"))
        return (styleFlags & juce::Font::bold) != 0 ? makeMontserratBoldFont (height) : makeMontserratFont (height);

    return juce::Font (juce::FontOptions (family, height, styleFlags));
}

InteractiveSlider::Filter InteractiveSlider::filterKind() const
{
    // If the "filterParam" id is missing or unrecognised, the result is none, and the slider
    // formats and parses as an ordinary value.
    const auto id = getProperties()["filterParam"].toString();

    if (id == "inputHpf")
        return Filter::highPass;

    if (id == "inputLpf")
        return Filter::lowPass;

    return Filter::none;
}

//==============================================================================
juce::String InteractiveSlider::getTextFromValue (double value)
{
    // Non-finite values format as empty text, so nothing is drawn for them.
    if (! std::isfinite (value))
        return {};

    const auto filter = filterKind();

    // The test uses the rounded value, matching the whole-Hz values that getValueFromText
    // produces. For example, 9.4 rounds to 9 and reads OFF, while 9.5 rounds to 10 and is shown as
    // a number. The low-pass off value 20001 rounds above 20000 and reads OFF.
    if (filter == Filter::highPass && std::round (value) < filterMinimumHz)
        return "OFF";

    if (filter == Filter::lowPass && std::round (value) > filterMaximumHz)
        return "OFF";

    if (displayAsInteger)
        return withoutMinusOnZero (juce::String ((juce::int64) std::round (juce::jlimit (-1.0e15, 1.0e15, value))));

    // juce::String (double, n) writes exactly valueDecimals places, so 1.5 with 2 decimals gives
    // "1.50".
    return withoutMinusOnZero (juce::String (value, valueDecimals));
}

double InteractiveSlider::getValueFromText (const juce::String& text)
{
    // Text that is empty or unreadable, or "off" on an ordinary slider, returns the current value,
    // so a rejected entry leaves the slider where it is.
    const auto current = getValue();
    const auto trimmed = text.trim();

    if (trimmed.isEmpty())
        return current;

    const auto filter = filterKind();

    // OFF is accepted in any letter case and maps to the value just outside the filter's range,
    // which getTextFromValue shows as OFF.
    if (trimmed.equalsIgnoreCase ("off"))
        return filter == Filter::highPass ? highPassOff : filter == Filter::lowPass ? lowPassOff : current;

    const auto parsed = parseTypedNumber (trimmed);

    if (! parsed.has_value())
        return current;

    // Clamped before any rounding, so a huge number cannot overflow on the way.
    const auto number = *parsed;

    // Filter values ignore the slider's own minimum and maximum and are rounded to whole Hz. On
    // the high-pass, 5 gives 0 (off), 25000 gives 20000 and 99.6 gives 100. On the low-pass, 5 is
    // raised to 10 and 25000 gives 20001 (off).
    if (filter == Filter::highPass)
        return number < filterMinimumHz ? highPassOff : std::round (juce::jlimit (filterMinimumHz, filterMaximumHz, number));

    if (filter == Filter::lowPass)
        return number > filterMaximumHz ? lowPassOff : std::round (juce::jlimit (filterMinimumHz, filterMaximumHz, number));

    const auto low = getMinimum();
    // jmax keeps high at or above low, because jlimit expects its bounds in order.
    const auto high = juce::jmax (getMaximum(), low);
    // The value is rounded to the decimals that will be displayed, so the value applied is the
    // value shown. With 2 decimals, 1.234 gives round(123.4) / 100 = 1.23.
    const auto scale = std::pow (10.0, displayAsInteger ? 0 : valueDecimals);
    const auto rounded = std::round (juce::jlimit (low, high, number) * scale) / scale;
    // The second clamp catches rounding that steps past a bound. With a maximum of 1.25 and
    // valueDecimals 1, 12.5 rounds to 13, giving 1.3, which is clamped back to 1.25. A typed
    // -0.001 rounds to -0.0 and is returned as 0.
    return withoutNegativeZero (juce::jlimit (low, high, rounded));
}

//==============================================================================
void InteractiveSlider::paint (juce::Graphics& g)
{
    juce::Slider::paint (g);

    // The painted value is skipped while inline entry is open, so it does not sit under the edit
    // field, and also once it has fully faded out.
    if (! drawValueText || inlineEditActive || valueAlpha <= 0.0f)
        return;

    auto colour = findColour (juce::Slider::textBoxTextColourId);
    // The fade multiplies the colour's own alpha: alpha 200 at valueAlpha 0.5 draws at 100. jmin
    // keeps the result within a byte.
    colour = colour.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt ((float) colour.getAlpha() * valueAlpha)));
    g.setColour (colour);
    g.setFont (makeValueFont());

    // The text band is the font height plus 6 px, centred vertically, and the text is fitted to
    // one line within it.
    const auto textHeight = juce::roundToInt (valueFontHeight + 6.0f);
    g.drawFittedText (getTextFromValue (getValue()), 0, (getHeight() - textHeight) / 2, getWidth(), textHeight,
                      juce::Justification::centred, 1);
}

void InteractiveSlider::valueChanged()
{
    // The label text follows the value only while the value is showing in it, so a caption that is
    // fading out or in is not overwritten.
    repaint();

    if (! inlineEditActive && valueLabel != nullptr && valueAlpha > 0.0f)
        valueLabel->setText (getTextFromValue (getValue()), juce::dontSendNotification);
}

//==============================================================================
void InteractiveSlider::setDragSensitivityFor (const juce::MouseEvent& e)
{
    // The sensitivity is set again on each press and drag, so holding or releasing Shift mid-drag
    // switches between normal and eight-times finer control (500 versus 4000).
    setMouseDragSensitivity (e.mods.isShiftDown() ? fineDragDistance : normalDragDistance);
}

void InteractiveSlider::mouseDown (const juce::MouseEvent& e)
{
    setDragSensitivityFor (e);
    juce::Slider::mouseDown (e);
    // A new press cancels any pending painted hold or fade before the display restarts.
    stopTimer();
    noLabelFadeRunning = false;

    if (valueLabel != nullptr)
        beginValueDisplay();
    else
        showValueNow();
}

void InteractiveSlider::mouseDrag (const juce::MouseEvent& e)
{
    setDragSensitivityFor (e);

    // Drags reach the base slider only while it is enabled.
    if (isEnabled())
        juce::Slider::mouseDrag (e);
}

void InteractiveSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);

    if (valueLabel != nullptr)
    {
        // If no display is in progress, the release starts one.
        if (labelFadeState == idle)
            beginValueDisplay();

        // This is set after beginValueDisplay, which clears it. It makes valueIn end in hold
        // rather than in shownWhilePressed.
        releaseSeen = true;

        // The hold counts from the release, also when the press came during an earlier hold: a long
        // drag must not fade out the moment it ends.
        if (labelFadeState == shownWhilePressed || labelFadeState == hold)
            enterLabelFade (hold, UiClock::now());

        // A press during a full hold only restarts the hold clock and leaves the timer stopped, so
        // the timer is started here in every case.
        startTimer (labelTimerMs);
    }
    else
    {
        // In painted mode, the value stays at full alpha for paintedHoldMs after the release, and
        // the first timer tick then begins the fade in paintedFadeTick.
        showValueNow();
        stopTimer();
        noLabelFadeRunning = false;
        startTimer (paintedHoldMs);
    }
}

void InteractiveSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    // The base slider's double-click handling is not called here. A double-click always opens
    // typed entry: over the label when one is linked, otherwise across the slider.
    if (valueLabel != nullptr)
        openCapsule();
    else
        openEditLabel();
}

//==============================================================================
void InteractiveSlider::putCaptionBack()
{
    // Does nothing until a caption has been captured, so a label linked while its text was empty
    // keeps whatever text it shows.
    if (valueLabel != nullptr && labelCaption.isNotEmpty())
        valueLabel->setText (labelCaption, juce::dontSendNotification);
}

void InteractiveSlider::enterLabelFade (int state, juce::uint32 now)
{
    // Every timed state measures its elapsed time from the stamp set here, so entering a state
    // restarts its clock.
    labelFadeState = state;
    labelFadeStartMs = now;
}

void InteractiveSlider::beginValueDisplay()
{
    if (valueLabel == nullptr)
        return;

    // A press while the value is fully shown and holding only restarts the hold clock, so quick
    // repeated clicks do not flicker through the caption. The timer is left as mouseDown stopped
    // it, so the hold cannot expire while the slider is pressed.
    if (labelFadeState == hold && valueLabel->getAlpha() >= 0.99f && valueAlpha >= 0.99f)
    {
        labelFadeStartMs = UiClock::now();
        return;
    }

    // Otherwise the cross-fade starts over from captionOut, with the caption at full alpha and the
    // painted value hidden. releaseSeen is cleared so the fade waits in shownWhilePressed until
    // mouseUp.
    putCaptionBack();
    valueLabel->setAlpha (1.0f);
    valueAlpha = 0.0f;
    releaseSeen = false;
    enterLabelFade (captionOut, UiClock::now());
    startTimer (labelTimerMs);
}

void InteractiveSlider::showValueNow()
{
    // Skips all fades and cancels any running timer or painted fade. Callers that want a later
    // fade start the timer themselves, as mouseUp and applyLabelEditorText do.
    stopTimer();
    noLabelFadeRunning = false;
    valueAlpha = 1.0f;

    if (valueLabel != nullptr)
    {
        valueLabel->setText (getTextFromValue (getValue()), juce::dontSendNotification);
        valueLabel->setAlpha (1.0f);
        valueLabel->setVisible (true);
    }

    repaint();
}

void InteractiveSlider::restoreLabelCaption()
{
    // Hides the painted value and brings the caption back at full alpha without a fade.
    valueAlpha = 0.0f;

    if (valueLabel != nullptr)
    {
        putCaptionBack();
        valueLabel->setAlpha (1.0f);
        valueLabel->setVisible (true);
    }

    repaint();
}

//==============================================================================
void InteractiveSlider::timerCallback()
{
    // Open inline entry freezes all fades, and the timer stays stopped until something starts it
    // again after the entry closes.
    if (inlineEditActive)
    {
        stopTimer();
        return;
    }

    // The mode is chosen on each tick, so if the linked label is deleted (its SafePointer then
    // reads null), the slider falls back to the painted fade.
    if (valueLabel != nullptr)
        labelFadeTick();
    else
        paintedFadeTick();
}

void InteractiveSlider::labelFadeTick()
{
    auto& label = *valueLabel;
    const auto now = UiClock::now();
    const auto elapsed = now - labelFadeStartMs;
    // progress is the elapsed fraction of a state's duration, clamped to 0..1. For example, 50 ms
    // into the 100 ms captionOut gives 0.5, leaving the caption at half alpha.
    const auto progress = [elapsed] (int duration) { return juce::jlimit (0.0f, 1.0f, (float) elapsed / (float) duration); };

    switch (labelFadeState)
    {
        case captionOut:
        {
            const auto p = progress (captionFadeOutMs);
            valueAlpha = 0.0f;
            label.setAlpha (1.0f - p);

            // The text is swapped only once the caption is fully transparent, so the change is
            // never seen, and valueIn then starts from alpha 0.
            if (p >= 1.0f)
            {
                label.setText (getTextFromValue (getValue()), juce::dontSendNotification);
                label.setAlpha (0.0f);
                enterLabelFade (valueIn, now);
            }
            break;
        }

        case valueIn:
        {
            const auto p = progress (valueFadeInMs);
            valueAlpha = p;
            label.setAlpha (p);

            // If the slider is still pressed, the value waits in shownWhilePressed; if it has
            // already been released, it goes straight to hold.
            if (p >= 1.0f)
                enterLabelFade (releaseSeen ? hold : shownWhilePressed, now);
            break;
        }

        case shownWhilePressed:
            valueAlpha = 1.0f;
            label.setAlpha (1.0f);

            if (releaseSeen)
                enterLabelFade (hold, now);
            break;

        case hold:
            valueAlpha = 1.0f;
            label.setAlpha (1.0f);

            // With the constants as set, a released value is held for 1500 ms, fades out over 100
            // ms, and the caption then fades back in over 50 ms.
            if (elapsed >= (juce::uint32) valueHoldMs)
                enterLabelFade (valueOut, now);
            break;

        case valueOut:
        {
            const auto p = progress (valueFadeOutMs);
            valueAlpha = 1.0f - p;
            label.setAlpha (1.0f - p);

            if (p >= 1.0f)
            {
                // The caption goes back while the label is invisible and then fades in during
                // captionIn.
                putCaptionBack();
                label.setAlpha (0.0f);
                valueAlpha = 0.0f;
                enterLabelFade (captionIn, now);
            }
            break;
        }

        case captionIn:
        {
            const auto p = progress (captionFadeInMs);
            label.setAlpha (p);

            if (p >= 1.0f)
            {
                enterLabelFade (idle, now);
                // The timer stops only at the end of captionIn or in idle, so a finished fade
                // costs no ticks.
                stopTimer();
            }
            break;
        }

        case idle:
        default:
            stopTimer();
            break;
    }

    // Repainted on every tick because valueAlpha also drives the painted text.
    repaint();
}

void InteractiveSlider::paintedFadeTick()
{
    const auto now = UiClock::now();

    // The first tick arrives paintedHoldMs after the release. It only stamps the fade start and
    // switches the timer to paintedTimerMs for the fade itself.
    if (! noLabelFadeRunning)
    {
        noLabelFadeRunning = true;
        noLabelFadeStartMs = now;
        startTimer (paintedTimerMs);
        return;
    }

    const auto elapsed = now - noLabelFadeStartMs;
    // The fade is linear: 250 ms into the 500 ms fade gives alpha 0.5.
    valueAlpha = juce::jlimit (0.0f, 1.0f, 1.0f - (float) elapsed / (float) paintedFadeMs);
    repaint();

    if (elapsed >= (juce::uint32) paintedFadeMs)
    {
        stopTimer();
        restoreLabelCaption();
    }
}

//==============================================================================
void InteractiveSlider::applyTypedText (const juce::String& text)
{
    const auto typed = withoutNegativeZero (getValueFromText (text));
    const auto current = getValue();

    // Compared as the slider would hold it and as the parameter stores it: typing the value already
    // shown must not send a change (and so no gesture) to the host.
    const auto legal = getNormalisableRange().snapToLegalValue (typed);

    // Snapping also absorbs the range's interval: with a range starting at 0 and interval 0.5,
    // typing 1.2 on a slider already at 1.0 snaps to 1.0 and counts as unchanged.
    if ((float) legal != (float) current)
        setValueAsOneGesture (typed);

    // Cleared whether or not the value changed, so painting and label updates resume.
    inlineEditActive = false;
}

void InteractiveSlider::setValueAsOneGesture (double newValue)
{
    // Whatever ties the slider to a parameter hears a gesture only through the drag notifications, so a
    // typed value goes the way a reset to the default goes: through them, as one gesture.
    if (! isEnabled())
    {
        setValue (newValue, juce::sendNotificationSync);
        return;
    }

    const auto resetEnabled = isDoubleClickReturnEnabled();
    const auto resetValue = getDoubleClickReturnValue();
    // The return value is pointed at the new value and the base double-click handler runs on a
    // synthetic two-click event. The previous enabled flag and return value are then restored, so
    // the user's own reset target is left as it was.
    setDoubleClickReturnValue (true, newValue, {});

    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent event (source, {}, {}, juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                  juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                  juce::MouseInputSource::defaultTiltY, this, this, now, {}, now, 2, false);
    juce::Slider::mouseDoubleClick (event);

    setDoubleClickReturnValue (resetEnabled, resetValue);
}

void InteractiveSlider::openCapsule()
{
    // Only one capsule exists at a time, so a double-click while one is open does nothing.
    if (inlineCapsule != nullptr)
        return;

    // The cross-fade is reset to idle and the label is hidden, so the capsule drawn over the
    // label's bounds is all that shows.
    stopTimer();
    labelFadeState = idle;
    releaseSeen = false;
    valueAlpha = 0.0f;
    inlineEditActive = true;
    valueLabel->setAlpha (0.0f);

    auto* capsule = new InlineInputCapsule();
    inlineCapsule = capsule;
    // Each callback holds a SafePointer, so a capsule that outlives the slider calls back into
    // nothing.
    juce::Component::SafePointer<InteractiveSlider> self (this);

    capsule->onCommit = [self] (const juce::String& text)
    {
        if (self != nullptr)
            self->applyCapsuleText (text);
    };

    // Cancelling leaves the value as it was and brings the caption back from alpha 0 through
    // captionIn.
    capsule->onCancel = [self]
    {
        if (self == nullptr)
            return;

        self->inlineEditActive = false;
        self->putCaptionBack();

        if (self->valueLabel != nullptr)
            self->valueLabel->setAlpha (0.0f);

        self->enterLabelFade (captionIn, UiClock::now());
        self->startTimer (labelTimerMs);
    };

    // Clearing inlineCapsule when the capsule closes lets a later double-click open a new one.
    capsule->onClosed = [self]
    {
        if (self != nullptr)
            self->inlineCapsule = nullptr;
    };

    auto* parent = valueLabel->getParentComponent();
    // The capsule opens in the label's parent over the label's own bounds, or over the slider when
    // the label has no parent.
    capsule->openOver (parent != nullptr ? *parent : static_cast<juce::Component&> (*this), valueLabel->getBounds(),
                       findColour (juce::Slider::textBoxTextColourId));
}

void InteractiveSlider::applyCapsuleText (const juce::String& text)
{
    applyTypedText (text);

    // The label may have been deleted while the capsule was open.
    if (valueLabel == nullptr)
        return;

    // The new value is put into the invisible label and fades in through valueIn. releaseSeen is
    // set so the value then holds and fades back to the caption, as it does after a release.
    valueLabel->setText (getTextFromValue (getValue()), juce::dontSendNotification);
    valueLabel->setAlpha (0.0f);
    valueAlpha = 0.0f;
    releaseSeen = true;
    enterLabelFade (valueIn, UiClock::now());
    startTimer (labelTimerMs);
}

void InteractiveSlider::openEditLabel()
{
    // Set before the caption is restored, so the painted value stays hidden under the edit field.
    inlineEditActive = true;
    restoreLabelCaption();

    auto* label = new InlineEditLabel (findColour (juce::Slider::textBoxTextColourId), valueFontHeight, valueFontFamily, valueFontStyle);
    const auto fontHeight = juce::roundToInt (label->makeFont().getHeight());
    addAndMakeVisible (label);
    // The label is one line tall (font height plus 2 px), spans the full width and is centred
    // vertically. jmax keeps it at the top when the slider is shorter than that.
    label->setBounds (0, juce::jmax (0, (getHeight() - fontHeight - 2) / 2), getWidth(), fontHeight + 2);

    label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::textColourId, label->textColour);
    label->setJustificationType (juce::Justification::centred);
    label->setFont (label->makeFont());
    // The field opens empty rather than holding the current value text.
    label->setText ({}, juce::dontSendNotification);
    // The label is editable on single and double click, with loss of focus set to discard changes.
    label->setEditable (true, true, true);

    juce::Component::SafePointer<InteractiveSlider> self (this);
    juce::Component::SafePointer<InlineEditLabel> safeLabel (label);

    // onEditorHide applies the text and deletes the label. Both SafePointers are checked because
    // either object may be gone by then.
    label->onEditorHide = [self, safeLabel]
    {
        if (self != nullptr && safeLabel != nullptr)
            self->applyLabelEditorText (*safeLabel);
    };

    label->showEditor();

    // The label is checked again in case showEditor led to its deletion.
    if (safeLabel == nullptr)
        return;

    if (auto* editor = label->getCurrentTextEditor())
    {
        // The editor is reset to a single centred line with no border and the caret at the start,
        // and it takes focus so typing goes straight in.
        editor->setText ({}, false);
        editor->setCaretPosition (0);
        editor->grabKeyboardFocus();
        editor->setMultiLine (false, false);
        editor->setReturnKeyStartsNewLine (false);
        editor->setCaretVisible (true);
        editor->setColour (juce::CaretComponent::caretColourId, label->textColour);
        editor->setBorder (juce::BorderSize<int> (0));
        editor->setJustification (juce::Justification::centred);
        // The vertical indent centres the font in the label: a 28 px label with a 26 px font gives
        // a top indent of 1.
        const auto top = juce::jmax (0, juce::roundToInt (((float) label->getHeight() - editor->getFont().getHeight()) / 2.0f));
        editor->setIndents (0, top);

        // Losing focus hides the editor and discards its contents.
        editor->onFocusLost = [safeLabel]
        {
            if (safeLabel != nullptr)
                safeLabel->hideEditor (true);
        };
    }
}

void InteractiveSlider::applyLabelEditorText (InlineEditLabel& label)
{
    const auto text = label.getText().trim();
    // Cleared first so the hide callback cannot run this again for the same label.
    label.onEditorHide = nullptr;
    applyTypedText (text);
    // The new value is shown at full alpha for paintedHoldMs and then fades through
    // paintedFadeTick, as after a release.
    showValueNow();
    stopTimer();
    noLabelFadeRunning = false;
    startTimer (paintedHoldMs);

    // Deleting the label from inside its own editor-hide callback is sound: the framework touches it
    // afterwards only through a weak reference.
    removeChildComponent (&label);
    delete &label;
}

//==============================================================================
juce::TextEditor* InteractiveSlider::getOpenTextEntry() const
{
    // The capsule takes precedence, and once it is closing, its field no longer counts as open.
    if (auto* capsule = dynamic_cast<InlineInputCapsule*> (inlineCapsule.getComponent()))
        return capsule->getState() != InlineInputCapsule::closing ? &capsule->getTextEditor() : nullptr;

    // Otherwise the first edit label child's editor is returned, which is null while that editor
    // is hidden.
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<InlineEditLabel*> (child))
            return label->getCurrentTextEditor();

    return nullptr;
}

void InteractiveSlider::dismissInlineEditor()
{
    if (auto* capsule = dynamic_cast<InlineInputCapsule*> (inlineCapsule.getComponent()))
    {
        // The capsule's timer is stopped, it is hidden and its callbacks are cleared before
        // deletion, so nothing it does while going away reaches this slider.
        capsule->stopTimer();
        capsule->onCommit = nullptr;
        capsule->onCancel = nullptr;
        capsule->onClosed = nullptr;
        capsule->setVisible (false);
        delete capsule;
    }

    inlineCapsule = nullptr;

    // Counts down because removing a child shifts the indices of the children after it.
    for (int i = getNumChildComponents(); --i >= 0;)
    {
        if (auto* label = dynamic_cast<InlineEditLabel*> (getChildComponent (i)))
        {
            label->onEditorHide = nullptr;
            removeChildComponent (label);
            delete label;
        }
    }

    // Whichever entry was open, this ends with the caption back and no timer running.
    inlineEditActive = false;
    restoreLabelCaption();
    stopTimer();
}

//==============================================================================
InteractiveSlider::InlineEditLabel::InlineEditLabel (juce::Colour colour, float height, const juce::String& family, int style)
    : textColour (colour), fontHeight (height), fontFamily (family), fontStyle (style)
{
}

juce::Font InteractiveSlider::InlineEditLabel::makeFont() const
{
    // Uses the slider's family chooser, so the edit label matches the painted value's font.
    return InteractiveSlider::makeValueFont (fontFamily, fontHeight, fontStyle);
}

juce::TextEditor* InteractiveSlider::InlineEditLabel::createEditorComponent()
{
    auto* editor = new juce::TextEditor (getName());
    // The editor is made transparent and drawn in the value colour, so typed text looks like the
    // painted value. Select-all on focus is off, so the field opens with just a caret.
    editor->setOpaque (false);

    for (const auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                           juce::TextEditor::focusedOutlineColourId, juce::TextEditor::highlightColourId })
        editor->setColour (id, juce::Colours::transparentBlack);

    for (const auto id : { (int) juce::TextEditor::textColourId, (int) juce::CaretComponent::caretColourId,
                           (int) juce::TextEditor::highlightedTextColourId })
        editor->setColour (id, textColour);

    editor->setJustification (juce::Justification::centred);
    editor->setFont (makeFont());
    editor->setSelectAllWhenFocused (false);
    editor->setScrollbarsShown (false);
    editor->setBorder (juce::BorderSize<int> (0));
    return editor;
}

/*
 * Builds the sixteen host parameters in four groups and the value maps behind them. Every
 * parameter is made through makeFinite, which wraps the framework class in FiniteParameter so that
 * a non-finite normalised value from the host falls back to the default. The two input filters use
 * custom ranges: normalised 0..1 holds a small OFF zone at one end and a live span that is linear
 * up to a centre frequency, then logarithmic to 20 kHz. Their snap and text functions round to
 * whole hertz and treat values outside 10 Hz..20 kHz as OFF. Release maps its lower half linearly
 * to 1..150 ms and its upper half quadratically up to 2000 ms.
 */
#include "plugin/ParameterLayout.h"

#include "plugin/ParameterIds.h"

#include <atomic>
#include <cmath>
#include <type_traits>

namespace
{
    // A host may pass any float as a normalised value. The framework's parameter classes keep setValue
    // private, so no guard can sit in front of theirs: these hold the normalised value themselves and take
    // one that is not finite as the default, so the tree's raw value never becomes NaN or jumps to an end
    // of the range. Read them through getValue() or the tree's raw values; the framework classes' get(),
    // getIndex() and assignment see a copy that stays at the default.
    template <typename Parameter>
    class FiniteParameter final : public Parameter
    {
    public:
        using Parameter::Parameter;

        float getValue() const override { return normalised.load(); }

        // A NaN or infinite value becomes the normalised default. A finite one is stored after a
        // round trip through the range: for the high-pass, 0.3 gives 118.57 Hz, which
        // highPassTo0To1 rounds to 119 Hz, so about 0.3011 is held.
        void setValue (float newValue) override
        {
            const auto& p = asRanged();
            const auto v = std::isfinite (newValue) ? newValue : p.getDefaultValue();

            // Held as the framework holds it: a switch keeps what it is given, the others their snapped value.
            if constexpr (std::is_same_v<Parameter, juce::AudioParameterBool>)
                normalised = v;
            else
                normalised = p.convertTo0to1 (p.convertFrom0to1 (v));
        }

    private:
        // Reaches the RangedAudioParameter members (the default and the conversions) in the same
        // way for the float, choice and switch classes.
        const juce::RangedAudioParameter& asRanged() const noexcept { return *this; }

        // Set after the base is built, so it starts at the base's normalised default: 0.5 for a
        // ±30 dB gain that defaults to 0 dB.
        std::atomic<float> normalised { asRanged().getDefaultValue() };
    };

    // Builds the guarded subclass but returns it as the framework type, so callers and the layout
    // handle an ordinary parameter.
    template <typename Parameter, typename... Args>
    std::unique_ptr<Parameter> makeFinite (Args&&... args)
    {
        return std::make_unique<FiniteParameter<Parameter>> (std::forward<Args> (args)...);
    }

    // Where each filter's live span turns from linear to logarithmic: 200 Hz for the high-pass, 2
    // kHz for the low-pass.
    constexpr float highPassCentreHz = 200.0f;
    constexpr float lowPassCentreHz = 2000.0f;
    // Width of the OFF zone in normalised units: below 0.02 for the high-pass, above 0.98 for the
    // low-pass.
    constexpr float offZone = 0.02f;

    // Halves away from zero, as the filter snaps and texts round.
    float roundHalfAway (float value) noexcept { return std::round (value); }

    // The live span's value at t (0..1): linear from 10 Hz to the centre, then logarithmic up to 20 kHz.
    float frequencyAt (float t, float centre) noexcept
    {
        // With a 200 Hz centre, t 0.25 gives 10 + 0.5 × 190 = 105 Hz, t 0.75 gives 200 × 100^0.5 =
        // 2 kHz, and t 1 gives 20 kHz.
        if (t <= 0.5f)
            return FilterRange::minimumHz + 2.0f * t * (centre - FilterRange::minimumHz);

        return static_cast<float> (static_cast<double> (centre)
                                   * std::pow (static_cast<double> (FilterRange::maximumHz) / centre, 2.0 * (t - 0.5f)));
    }

    // Inverse of frequencyAt's upper half: 0 at the centre and 1 at 20 kHz, so 2 kHz against a 200
    // Hz centre gives 0.5.
    float logPosition (float value, float centre) noexcept
    {
        return static_cast<float> (std::log (static_cast<double> (value) / centre)
                                   / std::log (static_cast<double> (FilterRange::maximumHz) / centre));
    }

    // Ignores the range's start and end; the constants above fix the map. x 0.51 lands on t 0.5,
    // which is 200 Hz.
    float highPassFrom0To1 (float, float, float x) noexcept
    {
        x = juce::jlimit (0.0f, 1.0f, x);

        // The zone's edge is 10 Hz itself (where 10 Hz normalises to), so that 10 Hz survives a round trip.
        if (x < offZone)
            return FilterRange::highPassOff;

        return frequencyAt ((x - offZone) / (1.0f - offZone), highPassCentreHz);
    }

    float highPassTo0To1 (float, float, float v) noexcept
    {
        // Rounds first, so every value within half a hertz maps to the same position as its
        // whole-hertz snap. Below 10 Hz is OFF at 0.
        v = roundHalfAway (v);

        if (v < FilterRange::minimumHz)
            return 0.0f;

        v = std::min (v, FilterRange::maximumHz);

        // Linear half: 10 Hz maps to 0.02, the OFF zone's edge, and 200 Hz maps to 0.51. The max
        // keeps the divisor positive should the centre equal the minimum.
        if (v <= highPassCentreHz)
            return offZone + (v - FilterRange::minimumHz) / std::max (highPassCentreHz - FilterRange::minimumHz, 0.0001f)
                                 * (1.0f - offZone) / 2.0f;

        const auto r = logPosition (v, highPassCentreHz);
        // 2 kHz gives 0.02 + 0.98 × 0.75 = 0.755; the clamp keeps rounding at the ends inside
        // 0.02..1.
        return juce::jlimit (offZone, 1.0f, offZone + (1.0f - offZone) * (0.5f + 0.5f * r));
    }

    float lowPassFrom0To1 (float, float, float x) noexcept
    {
        x = juce::jlimit (0.0f, 1.0f, x);
        const auto liveEnd = 1.0f - offZone;

        // The zone's edge is 20 kHz itself, as for the high-pass's 10 Hz.
        if (x > liveEnd)
            return FilterRange::lowPassOff;

        // x 0.49 gives t 0.5, which is 2 kHz; x 0.98 gives 20 kHz.
        return frequencyAt (x / liveEnd, lowPassCentreHz);
    }

    float lowPassTo0To1 (float, float, float v) noexcept
    {
        v = roundHalfAway (v);

        // Anything that rounds above 20 kHz, including the OFF value 20001, sits at 1.
        if (v > FilterRange::maximumHz)
            return 1.0f;

        // Values below 10 Hz are lifted to 10 Hz, position 0.
        v = juce::jlimit (FilterRange::minimumHz, FilterRange::maximumHz, v);
        const auto liveEnd = 1.0f - offZone;

        // 1005 Hz gives (995 / 1990) × 0.49 = 0.245.
        if (v <= lowPassCentreHz)
            return (v - FilterRange::minimumHz) / std::max (lowPassCentreHz - FilterRange::minimumHz, 0.0001f) * liveEnd / 2.0f;

        // 2 kHz gives 0.49 and 20 kHz gives 0.98, the live end.
        return juce::jlimit (0.0f, liveEnd, liveEnd * (0.5f + 0.5f * logPosition (v, lowPassCentreHz)));
    }

    // Linear dB range in 0.01 dB steps.
    juce::NormalisableRange<float> gainRange (float start, float end)
    {
        return { start, end, 0.01f };
    }

    juce::String wholeHertzText (float value)
    {
        return juce::String (juce::roundToInt (value));
    }
}

// Rounds to whole hertz, then turns anything under 10 Hz into OFF and holds anything over 20 kHz
// at 20 kHz. So 9.4 becomes 0 (OFF), 9.5 becomes 10, and 25000 becomes 20000.
float snapHighPassFrequency (float value) noexcept
{
    const auto v = roundHalfAway (value);

    if (v < FilterRange::minimumHz)
        return FilterRange::highPassOff;

    return std::min (v, FilterRange::maximumHz);
}

// Mirror of the high-pass snap: 20000.4 stays 20000, 20000.5 rounds to 20001 and is OFF, and 3 Hz
// is lifted to 10 Hz.
float snapLowPassFrequency (float value) noexcept
{
    const auto v = roundHalfAway (value);

    if (v > FilterRange::maximumHz)
        return FilterRange::lowPassOff;

    return std::max (v, FilterRange::minimumHz);
}

// The lower half is linear over 1..150 ms and the upper half quadratic up to 2 s, which gives
// finer steps near 150 ms. For example, 0.25 gives 75.5 ms and 0.75 gives 150 + 1850 × 0.25 =
// 612.5 ms.
float releaseFromNormalised (float proportion) noexcept
{
    if (proportion < 0.0f)
        return 1.0f;

    const auto x = std::min (proportion, 1.0f);

    if (x <= 0.5f)
        return 1.0f + 2.0f * x * 149.0f;

    const auto upper = 2.0f * (x - 0.5f);
    return 150.0f + 1850.0f * upper * upper;
}

float releaseToNormalised (float milliseconds) noexcept
{
    if (milliseconds < 1.0f)
        return 0.0f;

    const auto v = std::min (milliseconds, 2000.0f);

    if (v <= 150.0f)
        return (v - 1.0f) / 149.0f * 0.5f;

    return 0.5f + 0.5f * std::sqrt ((v - 150.0f) / 1850.0f);
}

// Ignores the length limit. The same rounding as the snap decides OFF, so 9.6 Hz shows as 10, not
// OFF.
juce::String highPassValueToText (float value, int)
{
    return roundHalfAway (value) < FilterRange::minimumHz ? juce::String ("OFF") : wholeHertzText (value);
}

// Takes "off" in any case. A number goes through the same rounding and limits as
// snapHighPassFrequency, so "5" also gives OFF and "30000" gives 20 kHz.
float highPassValueFromText (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.equalsIgnoreCase ("off"))
        return FilterRange::highPassOff;

    const auto v = roundHalfAway (trimmed.getFloatValue());

    if (v < FilterRange::minimumHz)
        return FilterRange::highPassOff;

    return std::min (v, FilterRange::maximumHz);
}

// Only values that round above 20 kHz read as OFF.
juce::String lowPassValueToText (float value, int)
{
    return roundHalfAway (value) > FilterRange::maximumHz ? juce::String ("OFF") : wholeHertzText (value);
}

// A number below 10 Hz becomes 10 Hz, not OFF. Only "off" or a value above 20 kHz switches the
// low-pass off.
float lowPassValueFromText (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.equalsIgnoreCase ("off"))
        return FilterRange::lowPassOff;

    const auto v = roundHalfAway (trimmed.getFloatValue());

    if (v > FilterRange::maximumHz)
        return FilterRange::lowPassOff;

    return std::max (v, FilterRange::minimumHz);
}

// Spans OFF (0 Hz) to 20 kHz. The conversions ignore these ends, and the snap keeps every value
// either OFF or whole hertz within 10 Hz..20 kHz.
juce::NormalisableRange<float> makeHighPassRange()
{
    return { FilterRange::highPassOff, FilterRange::maximumHz, highPassFrom0To1, highPassTo0To1,
             [] (float, float, float v) { return snapHighPassFrequency (v); } };
}

// Spans 10 Hz to OFF (20001), the mirror of the high-pass range.
juce::NormalisableRange<float> makeLowPassRange()
{
    return { FilterRange::minimumHz, FilterRange::lowPassOff, lowPassFrom0To1, lowPassTo0To1,
             [] (float, float, float v) { return snapLowPassFrequency (v); } };
}

// Gives no snap function or interval, so release is not stepped; the conversions clamp it to
// 1..2000 ms.
juce::NormalisableRange<float> makeReleaseRange()
{
    return { 1.0f, 2000.0f,
             [] (float, float, float x) { return releaseFromNormalised (x); },
             [] (float, float, float v) { return releaseToNormalised (v); } };
}

// Each maker builds its parameter through makeFinite with version hint 0. The name is fixed here;
// the range or choices and the default come from the caller.
std::unique_ptr<juce::AudioParameterFloat> makeInputGainParameter (juce::NormalisableRange<float> range, float defaultValue)
{
    return makeFinite<juce::AudioParameterFloat> (juce::ParameterID { ParameterIds::inGainDb, 0 }, "Input", range, defaultValue);
}

std::unique_ptr<juce::AudioParameterFloat> makeOutputGainParameter (juce::NormalisableRange<float> range, float defaultValue)
{
    return makeFinite<juce::AudioParameterFloat> (juce::ParameterID { ParameterIds::outGainDb, 0 }, "Output", range, defaultValue);
}

std::unique_ptr<juce::AudioParameterBool> makeBypassParameter (bool defaultValue)
{
    return makeSwitchParameter (ParameterIds::bypassOn, "Bypass", defaultValue);
}

std::unique_ptr<juce::AudioParameterFloat> makeClampCeilingParameter (juce::NormalisableRange<float> range, float defaultValue)
{
    return makeFinite<juce::AudioParameterFloat> (juce::ParameterID { ParameterIds::clampCeilDb, 0 }, "Clamp", range, defaultValue);
}

std::unique_ptr<juce::AudioParameterFloat> makeReleaseParameter (juce::NormalisableRange<float> range, float defaultValue)
{
    return makeFinite<juce::AudioParameterFloat> (juce::ParameterID { ParameterIds::releaseMs, 0 }, "Release", range, defaultValue);
}

std::unique_ptr<juce::AudioParameterChoice> makeLimiterModeParameter (const juce::StringArray& choices, int defaultIndex)
{
    return makeFinite<juce::AudioParameterChoice> (juce::ParameterID { ParameterIds::safeLimiterMode, 0 }, "Limiter Mode", choices, defaultIndex);
}

std::unique_ptr<juce::AudioParameterChoice> makeClampLinkParameter (const juce::StringArray& choices, int defaultIndex)
{
    return makeFinite<juce::AudioParameterChoice> (juce::ParameterID { ParameterIds::clampLinkMode, 0 }, "Clamp Link", choices, defaultIndex);
}

std::unique_ptr<juce::AudioParameterChoice> makeModeParameter (const juce::StringArray& choices, int defaultIndex)
{
    return makeFinite<juce::AudioParameterChoice> (juce::ParameterID { ParameterIds::mode, 0 }, "Mode", choices, defaultIndex);
}

std::unique_ptr<juce::AudioParameterBool> makeFxParameter (bool defaultValue)
{
    return makeSwitchParameter (ParameterIds::fx, "FX", defaultValue);
}

// Every bool parameter is built through this switch, bypass and FX included.
std::unique_ptr<juce::AudioParameterBool> makeSwitchParameter (const char* id, const juce::String& name, bool defaultValue)
{
    return makeFinite<juce::AudioParameterBool> (juce::ParameterID { id, 0 }, name, defaultValue);
}

// General holds the gains and the bypass. Main Limiter holds the clamp ceiling (−30..0 dB) and the
// release (default 150 ms). Advanced holds the filters and two choices, and Character holds seven
// tone controls: sixteen parameters in all.
juce::AudioProcessorValueTreeState::ParameterLayout buildParameterLayout()
{
    auto general = std::make_unique<juce::AudioProcessorParameterGroup> ("general", "General", "/",
        makeInputGainParameter (gainRange (-30.0f, 30.0f), 0.0f),
        makeOutputGainParameter (gainRange (-30.0f, 30.0f), 0.0f),
        makeBypassParameter (false));

    auto mainLimiter = std::make_unique<juce::AudioProcessorParameterGroup> ("mainLimiter", "Main Limiter", "/",
        makeClampCeilingParameter (gainRange (-30.0f, 0.0f), 0.0f),
        makeReleaseParameter (makeReleaseRange(), 150.0f));

    // Only the filters carry version hint 1. Both default to OFF, which normalises to 0 for the
    // high-pass and to 1 for the low-pass.
    auto highPass = makeFinite<juce::AudioParameterFloat> (
        juce::ParameterID { ParameterIds::inputHpf, 1 }, "HPF", makeHighPassRange(), FilterRange::highPassOff,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction (highPassValueToText)
                                             .withValueFromStringFunction (highPassValueFromText));

    auto lowPass = makeFinite<juce::AudioParameterFloat> (
        juce::ParameterID { ParameterIds::inputLpf, 1 }, "LPF", makeLowPassRange(), FilterRange::lowPassOff,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction (lowPassValueToText)
                                             .withValueFromStringFunction (lowPassValueFromText));

    // Limiter mode defaults to Safe (index 1) and clamp link to Stereo.
    auto advanced = std::make_unique<juce::AudioProcessorParameterGroup> ("advanced", "Advanced", "/",
        std::move (highPass),
        std::move (lowPass),
        makeLimiterModeParameter ({ "Off", "Safe", "Aggro" }, 1),
        makeClampLinkParameter ({ "Stereo", "Dual Mono" }, 0));

    // The switches default to off and Mode to Modern.
    auto character = std::make_unique<juce::AudioProcessorParameterGroup> ("character", "Character", "/",
        makeSwitchParameter (ParameterIds::warm, "Warm"),
        makeSwitchParameter (ParameterIds::clara, "Clara"),
        makeModeParameter ({ "Modern", "Vintage" }, 0),
        makeSwitchParameter (ParameterIds::trafo, "Trafo"),
        makeSwitchParameter (ParameterIds::tube, "Tube"),
        makeSwitchParameter (ParameterIds::grit, "Grit"),
        makeFxParameter (false));

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::move (general), std::move (mainLimiter), std::move (advanced), std::move (character));
    return layout;
}

/*
 * Checks the parameter layout the processor builds. This covers ids, names, groups, kinds, version
 * hints, defaults, choice lists and ranges, as well as the mappings for release and the two
 * filters. It also covers the texts the host shows and accepts, and how non-finite host values are
 * handled. layoutRows mirrors the host's index order, and parameters[i] is compared with
 * layoutRows[i]. The free conversion functions are tested directly, and also through the
 * parameters that use them.
 */
#include "plugin/ParameterIds.h"
#include "plugin/ParameterLayout.h"
#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

using namespace ProcessorTestHelpers;

namespace
{
    // A processor without a preset folder: its parameter tree holds the layout's defaults.
    class ParameterLayoutTest : public ::testing::Test
    {
    protected:
        // GoogleTest builds a new fixture for every test, so values set in one test never reach
        // another.
        PivraAudioProcessor processor { juce::File() };
    };

    enum class Kind { floating, onOff, choice };

    struct LayoutRow
    {
        const char* id;
        const char* name;
        const char* groupId;
        const char* groupName;
        Kind kind;
        // The host version hint: 1 for the two filters and 0 for everything else.
        int versionHint;
        // The default in plain units, checked both through the parameter's normalised default and
        // through its live value.
        float defaultPlain;
    };

    // In the host's index order.
    const LayoutRow layoutRows[] = {
        { "inGainDb",        "Input",        "general",     "General",      Kind::floating, 0, 0.0f },
        { "outGainDb",       "Output",       "general",     "General",      Kind::floating, 0, 0.0f },
        { "bypassOn",        "Bypass",       "general",     "General",      Kind::onOff,    0, 0.0f },
        { "clampCeilDb",     "Clamp",        "mainLimiter", "Main Limiter", Kind::floating, 0, 0.0f },
        { "releaseMs",       "Release",      "mainLimiter", "Main Limiter", Kind::floating, 0, 150.0f },
        { "inputHpf",        "HPF",          "advanced",    "Advanced",     Kind::floating, 1, 0.0f },
        { "inputLpf",        "LPF",          "advanced",    "Advanced",     Kind::floating, 1, 20001.0f },
        { "safeLimiterMode", "Limiter Mode", "advanced",    "Advanced",     Kind::choice,   0, 1.0f },
        { "clampLinkMode",   "Clamp Link",   "advanced",    "Advanced",     Kind::choice,   0, 0.0f },
        { "warm",            "Warm",         "character",   "Character",    Kind::onOff,    0, 0.0f },
        { "clara",           "Clara",        "character",   "Character",    Kind::onOff,    0, 0.0f },
        { "mode",            "Mode",         "character",   "Character",    Kind::choice,   0, 0.0f },
        { "trafo",           "Trafo",        "character",   "Character",    Kind::onOff,    0, 0.0f },
        { "tube",            "Tube",         "character",   "Character",    Kind::onOff,    0, 0.0f },
        { "grit",            "Grit",         "character",   "Character",    Kind::onOff,    0, 0.0f },
        { "fx",              "FX",           "character",   "Character",    Kind::onOff,    0, 0.0f },
    };

    // The Bool check comes first. Any other ranged parameter that is neither a Bool nor a Choice
    // counts as floating.
    Kind kindOf (juce::AudioProcessorParameter* p)
    {
        if (dynamic_cast<juce::AudioParameterBool*> (p) != nullptr)   return Kind::onOff;
        if (dynamic_cast<juce::AudioParameterChoice*> (p) != nullptr) return Kind::choice;
        return Kind::floating;
    }

    // Uses the parameter's own conversion, which includes the parameter's snapping.
    float plainOf (juce::RangedAudioParameter& p, float normalised) { return p.convertFrom0to1 (normalised); }

    // The range's conversion skips the parameter's snapping, so it returns the raw mapped values,
    // for example 10.388 rather than 10 at 0.021.
    const juce::NormalisableRange<float>& rangeOf (PivraAudioProcessor& processor, const char* id)
    {
        return parameter (processor, id).getNormalisableRange();
    }
}

TEST_F (ParameterLayoutTest, IdsNamesGroupsKindsVersionsAndDefaultsFollowTheIndexOrder)
{
    const auto& parameters = processor.getParameters();
    // ASSERT, so layoutRows[i] stays in bounds below.
    ASSERT_EQ (parameters.size(), static_cast<int> (std::size (layoutRows)));

    // Only the top-level groups, in the order the layout adds them.
    const auto groups = processor.getParameterTree().getSubgroups (false);
    ASSERT_EQ (groups.size(), 4);
    const char* groupOrder[] = { "general", "mainLimiter", "advanced", "character" };

    for (int g = 0; g < 4; ++g)
    {
        EXPECT_EQ (groups[g]->getID(), groupOrder[g]);
        EXPECT_EQ (groups[g]->getSeparator(), "/");
    }

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& row = layoutRows[i];
        SCOPED_TRACE (row.id);
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (p, nullptr);

        EXPECT_EQ (p->getParameterID(), row.id);
        // A length limit of 100 lets the full name through for comparison.
        EXPECT_EQ (p->getName (100), row.name);
        EXPECT_EQ (p->getVersionHint(), row.versionHint);
        EXPECT_EQ (kindOf (p), row.kind);
        EXPECT_TRUE (p->getLabel().isEmpty());
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_FALSE (p->isOrientationInverted());
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_FLOAT_EQ (plainOf (*p, p->getDefaultValue()), row.defaultPlain);
        // The live value must equal the default because the fixture's processor loads no preset.
        EXPECT_FLOAT_EQ (plainValue (processor, row.id), row.defaultPlain);

        const auto owners = processor.getParameterTree().getGroupsForParameter (p);
        // Each parameter belongs to exactly one group.
        ASSERT_EQ (owners.size(), 1);
        EXPECT_EQ (owners[0]->getID(), row.groupId);
        EXPECT_EQ (owners[0]->getName(), row.groupName);
    }
}

TEST_F (ParameterLayoutTest, ChoicesAndFloatRangesAreTheLayouts)
{
    const std::pair<const char*, juce::StringArray> choices[] = {
        { "safeLimiterMode", { "Off", "Safe", "Aggro" } },
        { "clampLinkMode",   { "Stereo", "Dual Mono" } },
        { "mode",            { "Modern", "Vintage" } },
    };

    for (const auto& [id, names] : choices)
        EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice&> (parameter (processor, id)).choices, names) << id;

    struct RangeRow { const char* id; float start, end, interval; };
    // An interval of 0 means continuous. Skew stays 1 for all six, yet release maps 0.25 to 75.5
    // rather than the linear 500.75, so its curve must come from the range's conversion functions
    // rather than from skew.
    const RangeRow ranges[] = {
        { "inGainDb", -30.0f, 30.0f, 0.01f }, { "outGainDb", -30.0f, 30.0f, 0.01f }, { "clampCeilDb", -30.0f, 0.0f, 0.01f },
        { "releaseMs", 1.0f, 2000.0f, 0.0f }, { "inputHpf", 0.0f, 20000.0f, 0.0f }, { "inputLpf", 10.0f, 20001.0f, 0.0f },
    };

    for (const auto& row : ranges)
    {
        const auto& range = parameter (processor, row.id).getNormalisableRange();
        EXPECT_EQ (range.start, row.start) << row.id;
        EXPECT_EQ (range.end, row.end) << row.id;
        EXPECT_FLOAT_EQ (range.interval, row.interval) << row.id;
        EXPECT_EQ (range.skew, 1.0f) << row.id;
        EXPECT_FALSE (range.symmetricSkew) << row.id;
    }
}

TEST_F (ParameterLayoutTest, RangesMeetTheirSamplePoints)
{
    // The ranges themselves; the parameters snap what the ranges give.
    struct Point { const char* id; float normalised; float plain; float tolerance; };

    // HPF reads 0, meaning off, below 0.02 and starts at 10 Hz there. LPF reaches 20000 at 0.98
    // and 20001, its off value, above that. Release gives 75.5 at 0.25, halfway between 1 and 150,
    // and 612.5 at 0.75, which is 150 plus a quarter of 1850. Inputs outside 0 to 1 clamp.
    const Point toPlain[] = {
        { "inputHpf", -0.5f, 0.0f, 0.0f },  { "inputHpf", 0.0f, 0.0f, 0.0f },     { "inputHpf", 0.0199f, 0.0f, 0.0f },
        { "inputHpf", 0.02f, 10.0f, 0.0f }, { "inputHpf", 0.021f, 10.388f, 0.001f }, { "inputHpf", 0.51f, 200.0f, 0.01f },
        { "inputHpf", 1.0f, 20000.0f, 0.01f }, { "inputHpf", 1.5f, 20000.0f, 0.01f },
        { "inputLpf", 0.0f, 10.0f, 0.0f },  { "inputLpf", 0.49f, 2000.0f, 0.01f }, { "inputLpf", 0.98f, 20000.0f, 0.0f },
        { "inputLpf", 0.9801f, 20001.0f, 0.0f }, { "inputLpf", 1.0f, 20001.0f, 0.0f },
        { "releaseMs", 0.0f, 1.0f, 0.0f },  { "releaseMs", 0.25f, 75.5f, 1e-3f },  { "releaseMs", 0.5f, 150.0f, 0.0f },
        { "releaseMs", 0.75f, 612.5f, 1e-3f }, { "releaseMs", 1.0f, 2000.0f, 0.0f },
        { "inGainDb", 0.0f, -30.0f, 0.0f }, { "inGainDb", 0.5f, 0.0f, 1e-4f },      { "inGainDb", 1.0f, 30.0f, 0.0f },
        { "clampCeilDb", 0.5f, -15.0f, 1e-4f }, { "clampCeilDb", 1.0f, 0.0f, 1e-4f },
    };

    for (const auto& point : toPlain)
        EXPECT_NEAR (rangeOf (processor, point.id).convertFrom0to1 (point.normalised), point.plain, point.tolerance)
            << point.id << " at " << point.normalised;

    // The parameter snaps the range's 10.388 to whole hertz.
    EXPECT_EQ (parameter (processor, "inputHpf").convertFrom0to1 (0.021f), 10.0f);

    struct Inverse { const char* id; float plain; float normalised; float tolerance; };

    // An HPF value under 10 Hz maps to 0 and one above 20000 clamps to 1. An LPF value under 10
    // maps to 0, and 20001 maps exactly to 1.
    const Inverse toNormalised[] = {
        { "inputHpf", 0.0f, 0.0f, 0.0f },     { "inputHpf", 9.4f, 0.0f, 0.0f },       { "inputHpf", 10.0f, 0.02f, 1e-7f },
        { "inputHpf", 200.0f, 0.51f, 1e-6f }, { "inputHpf", 1000.0f, 0.6812f, 1e-4f }, { "inputHpf", 20000.0f, 1.0f, 0.0f },
        { "inputHpf", 25000.0f, 1.0f, 0.0f },
        { "inputLpf", 5.0f, 0.0f, 0.0f },     { "inputLpf", 1000.0f, 0.2438f, 1e-4f }, { "inputLpf", 2000.0f, 0.49f, 1e-6f },
        { "inputLpf", 10000.0f, 0.8325f, 1e-4f }, { "inputLpf", 20000.0f, 0.98f, 1e-6f }, { "inputLpf", 20001.0f, 1.0f, 0.0f },
        { "releaseMs", 150.0f, 0.5f, 0.0f },  { "releaseMs", 75.5f, 0.25f, 1e-6f },   { "releaseMs", 612.5f, 0.75f, 1e-6f },
    };

    for (const auto& point : toNormalised)
        EXPECT_NEAR (rangeOf (processor, point.id).convertTo0to1 (point.plain), point.normalised, point.tolerance)
            << point.id << " at " << point.plain;
}

TEST (ParameterConversions, ReleaseConvertsBothWays)
{
    // Inputs outside 0 to 1 clamp, so -1 gives 1 ms and 2 gives 2000 ms.
    const std::pair<float, float> fromNormalised[] = {
        { -1.0f, 1.0f }, { 0.0f, 1.0f }, { 0.25f, 75.5f }, { 0.5f, 150.0f }, { 0.75f, 612.5f }, { 1.0f, 2000.0f }, { 2.0f, 2000.0f },
    };

    for (const auto& [x, ms] : fromNormalised)
        EXPECT_FLOAT_EQ (releaseFromNormalised (x), ms) << x;

    // Anything at or below 1 ms maps to 0 (0.5 included), and anything above 2000 ms maps to 1.
    const std::pair<float, float> toNormalised[] = {
        { 0.5f, 0.0f }, { 1.0f, 0.0f }, { 75.5f, 0.25f }, { 150.0f, 0.5f }, { 612.5f, 0.75f }, { 2000.0f, 1.0f }, { 5000.0f, 1.0f },
    };

    for (const auto& [ms, x] : toNormalised)
        EXPECT_FLOAT_EQ (releaseToNormalised (ms), x) << ms;

    // An exact equality: the 150 ms default sits precisely at 0.5.
    EXPECT_EQ (releaseToNormalised (150.0f), 0.5f);
}

TEST (ParameterConversions, FilterSnapsRoundToWholeHertzWithTheirOffValues)
{
    struct Snap { float (*snap) (float) noexcept; float in, out; };

    // The HPF rounds to whole hertz, turns results under 10 into 0 (9.4 gives 0, 9.5 gives 10) and
    // caps at 20000. The LPF raises anything below 10 to 10, and anything that rounds above 20000
    // becomes 20001.
    const Snap snaps[] = {
        { snapHighPassFrequency, -3.0f, 0.0f },     { snapHighPassFrequency, 9.4f, 0.0f },      { snapHighPassFrequency, 9.5f, 10.0f },
        { snapHighPassFrequency, 199.5f, 200.0f },  { snapHighPassFrequency, 20000.4f, 20000.0f }, { snapHighPassFrequency, 25000.0f, 20000.0f },
        { snapLowPassFrequency, 5.0f, 10.0f },      { snapLowPassFrequency, 9.5f, 10.0f },      { snapLowPassFrequency, 1000.5f, 1001.0f },
        { snapLowPassFrequency, 20000.4f, 20000.0f }, { snapLowPassFrequency, 20000.5f, 20001.0f }, { snapLowPassFrequency, 30000.0f, 20001.0f },
    };

    for (const auto& s : snaps)
        EXPECT_EQ (s.snap (s.in), s.out) << s.in;
}

TEST_F (ParameterLayoutTest, GainsSnapToHundredthsOfADecibel)
{
    // snapToLegalValue rounds to the 0.01 interval and clamps, so 12.345 gives 12.35 and 40 gives
    // 30.
    const std::pair<float, float> snaps[] = { { 1.234f, 1.23f }, { -29.996f, -30.0f }, { 12.345f, 12.35f }, { 40.0f, 30.0f } };

    for (const auto* id : { "inGainDb", "outGainDb" })
        for (const auto& [in, out] : snaps)
            EXPECT_NEAR (parameter (processor, id).getNormalisableRange().snapToLegalValue (in), out, 1e-4f) << id << " " << in;
}

// The host, the attachments and state loading all set the filters through normalised values, and a host or
// the knob's text entry through their texts: every live setting, the ends of the span included, comes back
// as itself either way, and OFF stays OFF.
TEST_F (ParameterLayoutTest, FilterSettingsRoundTripThroughTheirNormalisedValuesAndTexts)
{
    struct RoundTrip { const char* id; float set; const char* typed; float readBack; const char* text; };

    // HPF 20001 lies beyond its range and reads back as 20000. LPF 20001 is its off setting and is
    // shown as "OFF".
    const RoundTrip trips[] = {
        { "inputHpf", 0.0f, "OFF", 0.0f, "OFF" },             { "inputHpf", 10.0f, "10", 10.0f, "10" },
        { "inputHpf", 11.0f, "11", 11.0f, "11" },             { "inputHpf", 200.0f, "200", 200.0f, "200" },
        { "inputHpf", 1000.0f, "1000", 1000.0f, "1000" },     { "inputHpf", 19999.0f, "19999", 19999.0f, "19999" },
        { "inputHpf", 20000.0f, "20000", 20000.0f, "20000" }, { "inputHpf", 20001.0f, "20001", 20000.0f, "20000" },
        { "inputLpf", 10.0f, "10", 10.0f, "10" },             { "inputLpf", 11.0f, "11", 11.0f, "11" },
        { "inputLpf", 1000.0f, "1000", 1000.0f, "1000" },     { "inputLpf", 2000.0f, "2000", 2000.0f, "2000" },
        { "inputLpf", 10000.0f, "10000", 10000.0f, "10000" }, { "inputLpf", 19999.0f, "19999", 19999.0f, "19999" },
        { "inputLpf", 20000.0f, "20000", 20000.0f, "20000" }, { "inputLpf", 20001.0f, "20001", 20001.0f, "OFF" },
        { "inputLpf", 20001.0f, "OFF", 20001.0f, "OFF" },
    };

    for (const auto& trip : trips)
    {
        auto& p = parameter (processor, trip.id);

        setPlainValue (processor, trip.id, trip.set);
        EXPECT_EQ (plainValue (processor, trip.id), trip.readBack) << trip.id << " set to " << trip.set;
        EXPECT_EQ (p.getCurrentValueAsText().toStdString(), trip.text) << trip.id << " set to " << trip.set;

        // Moving to 5000 first means the typed text has to change the value back, rather than find
        // it already in place.
        setPlainValue (processor, trip.id, 5000.0f);
        p.setValueNotifyingHost (p.getValueForText (trip.typed));
        EXPECT_EQ (plainValue (processor, trip.id), trip.readBack) << trip.id << " typed " << trip.typed;
        EXPECT_EQ (p.getCurrentValueAsText().toStdString(), trip.text) << trip.id << " typed " << trip.typed;
    }
}

TEST (ParameterConversions, FilterTextsConvertBothWays)
{
    struct ToText { juce::String (*toText) (float, int); float value; const char* text; };

    // The HPF shows OFF below 9.5 Hz and rounds otherwise (9.6 shows "10"). The LPF shows OFF from
    // 20000.5 upward. The limit of 3 never shortens the text, for example "20000".
    const ToText toTexts[] = {
        { highPassValueToText, 0.0f, "OFF" },     { highPassValueToText, 9.4f, "OFF" },     { highPassValueToText, 9.6f, "10" },
        { highPassValueToText, 250.0f, "250" },   { highPassValueToText, 20000.0f, "20000" },
        { lowPassValueToText, 20001.0f, "OFF" },  { lowPassValueToText, 20000.6f, "OFF" },  { lowPassValueToText, 20000.0f, "20000" },
        { lowPassValueToText, 10.0f, "10" },      { lowPassValueToText, 2000.0f, "2000" },
    };

    for (const auto& row : toTexts)
        EXPECT_EQ (row.toText (row.value, 3), row.text) << row.value;

    struct FromText { float (*fromText) (const juce::String&); const char* text; float value; };

    // "off" matches case-insensitively and with surrounding whitespace trimmed. A trailing " Hz"
    // is ignored. Text that does not parse gives 0, which leaves the HPF off and is raised to 10
    // for the LPF.
    const FromText fromTexts[] = {
        { highPassValueFromText, "off", 0.0f },      { highPassValueFromText, "  OFF ", 0.0f },  { highPassValueFromText, "oFf", 0.0f },
        { highPassValueFromText, "", 0.0f },         { highPassValueFromText, "abc", 0.0f },     { highPassValueFromText, "9.4", 0.0f },
        { highPassValueFromText, "9.5", 10.0f },     { highPassValueFromText, " 1234.4 Hz", 1234.0f }, { highPassValueFromText, "25000", 20000.0f },
        { lowPassValueFromText, "Off", 20001.0f },   { lowPassValueFromText, "\tOFF\n", 20001.0f }, { lowPassValueFromText, "abc", 10.0f },
        { lowPassValueFromText, "5", 10.0f },        { lowPassValueFromText, "2000", 2000.0f },   { lowPassValueFromText, "20000.4", 20000.0f },
        { lowPassValueFromText, "25000", 20001.0f },
    };

    for (const auto& row : fromTexts)
        EXPECT_EQ (row.fromText (row.text), row.value) << "'" << row.text << "'";
}

// What the host shows and accepts for each kind of parameter.
TEST_F (ParameterLayoutTest, ParameterTextsAreTheHostsTexts)
{
    struct Text { const char* id; float plain; const char* text; };

    // Gains show two decimals and release shows seven. Bools show On or Off, choices show their
    // names, and the filters show OFF at their off values.
    const Text texts[] = {
        { "inGainDb", 0.0f, "0.00" },        { "inGainDb", -1.5f, "-1.50" },       { "outGainDb", 12.34f, "12.34" },
        { "clampCeilDb", -30.0f, "-30.00" }, { "releaseMs", 150.0f, "150.0000000" }, { "releaseMs", 2000.0f, "2000.0000000" },
        { "bypassOn", 1.0f, "On" },          { "warm", 0.0f, "Off" },
        { "inputHpf", 0.0f, "OFF" },         { "inputHpf", 200.0f, "200" },        { "inputLpf", 20001.0f, "OFF" },
        { "inputLpf", 2000.0f, "2000" },     { "safeLimiterMode", 0.0f, "Off" },   { "safeLimiterMode", 1.0f, "Safe" },
        { "safeLimiterMode", 2.0f, "Aggro" }, { "clampLinkMode", 1.0f, "Dual Mono" }, { "mode", 1.0f, "Vintage" },
    };

    for (const auto& row : texts)
    {
        auto& p = parameter (processor, row.id);
        EXPECT_EQ (p.getText (p.convertTo0to1 (row.plain), 0), row.text) << row.id << " " << row.plain;
    }

    struct Typed { const char* id; const char* text; float plain; float tolerance; };

    // Typed "1000" for the HPF is checked within 0.05, allowing for its trip through the
    // normalised float.
    const Typed typed[] = {
        { "inputHpf", " off ", 0.0f, 0.0f }, { "inputLpf", "OFF", 20001.0f, 0.0f }, { "inputHpf", "1000", 1000.0f, 0.05f },
        { "inGainDb", "-6", -6.0f, 1e-4f },  { "safeLimiterMode", "Aggro", 2.0f, 0.0f }, { "mode", "Vintage", 1.0f, 0.0f },
    };

    for (const auto& row : typed)
    {
        auto& p = parameter (processor, row.id);
        EXPECT_NEAR (p.convertFrom0to1 (p.getValueForText (row.text)), row.plain, row.tolerance) << row.id << " '" << row.text << "'";
    }
}

// A host may hand a parameter any float. One that is not finite reads as the default, through either entry,
// rather than NaN (silence from the gains) or a jump to an end of the range.
TEST_F (ParameterLayoutTest, NonFiniteValuesFromTheHostReadAsTheDefault)
{
    constexpr auto infinity = std::numeric_limits<float>::infinity();

    for (auto* p : processor.getParameters())
    {
        auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*p);
        const auto id = ranged.getParameterID();
        const auto* raw = processor.parameters.getRawParameterValue (id);
        // The normalised end farthest from the default, so a bad value has to move the parameter
        // back rather than leave it where it already was.
        const auto elsewhere = ranged.getDefaultValue() < 0.5f ? 1.0f : 0.0f;

        ranged.setValueNotifyingHost (ranged.getDefaultValue());
        // The default is captured in plain units from the raw value, so one comparison serves
        // every kind of parameter.
        const auto defaultPlain = raw->load();

        for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), infinity, -infinity })
        {
            ranged.setValueNotifyingHost (elsewhere);
            ranged.setValueNotifyingHost (bad);

            EXPECT_EQ (raw->load(), defaultPlain) << id << " given " << bad;
            EXPECT_EQ (ranged.getValue(), ranged.getDefaultValue()) << id << " given " << bad;

            // The same checks through setValue, the entry that does not notify the host.
            ranged.setValue (elsewhere);
            ranged.setValue (bad);
            EXPECT_EQ (ranged.getValue(), ranged.getDefaultValue()) << id << " given " << bad << " without notifying";
        }
    }
}

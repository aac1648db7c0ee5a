/*
 * Integration tests that load the built VST3 bundle through the test host and check what a host
 * sees. They cover the class's identity, the parameters' names, groups, defaults and texts, the
 * channel layouts, audio at the default preset, state through the interface, factory-preset
 * component states, and filter ends set by text. Each test starts from a freshly loaded instance
 * from the shared fixture and reaches parameters by their HostedIndex positions, so the table
 * below must follow the processor's parameter order.
 */
#include "DemoSignal.h"
#include "FactoryPresetState.h"
#include "HostedModule.h"
#include "TestEnvironment.h"

namespace
{
    using namespace HostedIndex;

    // Adds nothing to the shared fixture: every test gets its own freshly loaded instance, and the
    // test stops at SetUp when the bundle cannot be loaded.
    class Vst3ModuleTest : public HostedModuleTest {};

    constexpr double sampleRate = 48000.0;
    // 480 samples at 48 kHz are 10 ms blocks.
    constexpr int blockSize = 480;

    // The processor's sixteen parameters in index order; the host sees them as VST3 parameters in units.
    struct HostedParameter { const char* name; const char* group; float defaultNormalised; };

    // Indexed by the same positions as HostedIndex, so hostedParameters[input] names the parameter
    // at index input; the defaults are normalised values in 0..1.
    const HostedParameter hostedParameters[] = {
        { "Input", "General", 0.5f },        { "Output", "General", 0.5f },       { "Bypass", "General", 0.0f },
        { "Clamp", "Main Limiter", 1.0f },   { "Release", "Main Limiter", 0.5f }, { "HPF", "Advanced", 0.0f },
        { "LPF", "Advanced", 1.0f },         { "Limiter Mode", "Advanced", 0.5f }, { "Clamp Link", "Advanced", 0.0f },
        { "Warm", "Character", 0.0f },       { "Clara", "Character", 0.0f },      { "Mode", "Character", 0.0f },
        { "Trafo", "Character", 0.0f },      { "Tube", "Character", 0.0f },       { "Grit", "Character", 0.0f },
        { "FX", "Character", 0.0f },
    };
}

TEST_F (Vst3ModuleTest, ModuleOffersOneAudioEffectClassWithItsIdentity)
{
    juce::OwnedArray<juce::PluginDescription> classes;
    // Scans the bundle on disk separately from the loaded instance, so the class count comes from
    // the module's factory as a host's scan sees it.
    juce::VST3PluginFormat().findAllTypesForFile (classes, Vst3TestHost::builtBundle().getFullPathName());
    ASSERT_EQ (classes.size(), 1);

    // As the scan lists it and as the loaded factory describes it.
    for (const auto& description : { host->scannedDescription(), host->factoryDescription() })
    {
        EXPECT_EQ (description.name, "Pivra");
        EXPECT_EQ (description.manufacturerName, "Kobrix");
        EXPECT_EQ (description.version, "1.3.1");
        EXPECT_EQ (description.category, "Fx|Dynamics");
        EXPECT_EQ (description.pluginFormatName, "VST3");
        EXPECT_FALSE (description.isInstrument);
    }

    // The class ids end in the manufacturer and plug-in codes, KBRX and PIVR.
    EXPECT_TRUE (host->controllerClassId().endsWith ("4B42525850495652")) << host->controllerClassId();

    EXPECT_EQ (plugin().getName(), "Pivra");
    EXPECT_FALSE (plugin().acceptsMidi());
    EXPECT_FALSE (plugin().producesMidi());
    EXPECT_TRUE (plugin().hasEditor());
}

TEST_F (Vst3ModuleTest, ParametersCarryTheirNamesGroupsAndDefaults)
{
    const auto& parameters = plugin().getParameters();

    // The framework's VST3 client adds the host's own bypass after the processor's sixteen.
    ASSERT_EQ (parameters.size(), 17);
    // Index 16 is the framework's host bypass, a different parameter from the processor's own
    // Bypass at index 2, though both carry the same name; it belongs to no group.
    EXPECT_EQ (plugin().getBypassParameter(), parameters[16]);
    EXPECT_EQ (parameters[16]->getName (64), "Bypass");
    EXPECT_TRUE (host->groupNameOf (*parameters[16]).isEmpty());

    for (int i = 0; i < 16; ++i)
    {
        const auto& expected = hostedParameters[i];
        const auto& p = *parameters[i];
        SCOPED_TRACE (expected.name);

        EXPECT_EQ (p.getName (64), expected.name);
        EXPECT_EQ (host->groupNameOf (p), expected.group);
        EXPECT_FLOAT_EQ (p.getDefaultValue(), expected.defaultNormalised);
        // A fresh instance still sits at every default, so the current value must equal the
        // default value.
        EXPECT_FLOAT_EQ (p.getValue(), expected.defaultNormalised);
        EXPECT_TRUE (p.isAutomatable());
        EXPECT_TRUE (p.getLabel().isEmpty());
    }
}

TEST_F (Vst3ModuleTest, ParameterTextsCrossTheInterfaceBothWays)
{
    struct Text { int index; float normalised; const char* text; };

    // Normalised to text: Input maps linearly onto plus or minus 30 dB, so 0.75 gives 0.5 + 15/60,
    // that is 15.00 dB. HPF and LPF show OFF at their outer ends.
    const Text texts[] = {
        { input, 0.5f, "0.00" },       { input, 0.75f, "15.00" },        { clamp, 0.0f, "-30.00" },
        { release, 0.5f, "150.0000000" }, { release, 0.75f, "612.5000000" }, { hpf, 0.0f, "OFF" },
        { hpf, 0.51f, "200" },         { lpf, 1.0f, "OFF" },             { lpf, 0.49f, "2000" },
        { limiterMode, 0.0f, "Off" },  { limiterMode, 0.5f, "Safe" },    { limiterMode, 1.0f, "Aggro" },
        { clampLink, 1.0f, "Dual Mono" }, { mode, 1.0f, "Vintage" },     { warm, 1.0f, "On" },
    };

    for (const auto& row : texts)
        EXPECT_EQ (parameterAt (row.index).getText (row.normalised, 128), row.text) << hostedParameters[row.index].name;

    struct Typed { int index; const char* text; float normalised; };

    // Text to normalised, within 1e-4: "-6" on Input gives 0.5 - 6/60 = 0.4. The filters' OFF is
    // accepted in any case and with surrounding spaces.
    const Typed typed[] = {
        { hpf, "off", 0.0f }, { hpf, "1000", 0.6812f }, { lpf, " OFF ", 1.0f }, { input, "-6", 0.4f }, { limiterMode, "Aggro", 1.0f },
    };

    for (const auto& row : typed)
        EXPECT_NEAR (parameterAt (row.index).getValueForText (row.text), row.normalised, 1e-4f)
            << hostedParameters[row.index].name << " '" << row.text << "'";
}

TEST_F (Vst3ModuleTest, AcceptsMonoAndStereoAndRefusesMixedLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Layout { Set in, out; bool supported; };

    // Only matching mono or stereo on both sides is accepted; mixed channel counts and surround
    // are refused.
    const Layout layouts[] = {
        { Set::stereo(), Set::stereo(), true },   { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), false },    { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false }, { Set::stereo(), Set::create5point1(), false },
    };

    for (const auto& layout : layouts)
        EXPECT_EQ (host->supportsLayout (layout.in, layout.out), layout.supported)
            << layout.in.getDescription() << " -> " << layout.out.getDescription();
}

// At the default preset a moderate signal comes out at its own level, finite and within full scale.
TEST_F (Vst3ModuleTest, ProcessesMonoAndStereoAudio)
{
    for (const auto& set : { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() })
    {
        SCOPED_TRACE (set.getDescription());
        ASSERT_TRUE (host->setLayout (set, set));
        // The layout must have reached the instance itself, not only the host, before any audio is
        // processed.
        ASSERT_EQ (plugin().getTotalNumOutputChannels(), set.size());

        const auto input = DemoSignal::make (set.size(), sampleRate, 1.0);
        auto audio = input;
        host->process (audio, sampleRate, blockSize);

        ASSERT_EQ (audio.getNumSamples(), input.getNumSamples());
        EXPECT_TRUE (DemoSignal::allFinite (audio));

        // 4800 samples, a tenth of a second at 48 kHz, passed to rmsDb so that the level is
        // compared once the processing has settled rather than at its start.
        const auto settled = static_cast<int> (sampleRate / 10);

        for (int ch = 0; ch < set.size(); ++ch)
        {
            // The peak stays at or under full scale and the RMS within half a decibel of the
            // input: the default preset neither boosts nor cuts a moderate signal.
            EXPECT_LE (DemoSignal::peakDb (audio, ch), 0.0f);
            EXPECT_NEAR (DemoSignal::rmsDb (audio, ch, settled), DemoSignal::rmsDb (input, ch, settled), 0.5f);
        }
    }
}

TEST_F (Vst3ModuleTest, StateIsSavedAndRestoredThroughTheInterface)
{
    // Three parameters of different kinds (a gain, a choice and a filter set by its text) are
    // moved away from their defaults before saving.
    parameterAt (input).setValueNotifyingHost (0.75f);
    parameterAt (mode).setValueNotifyingHost (1.0f);
    parameterAt (hpf).setValueNotifyingHost (parameterAt (hpf).getValueForText ("1000"));
    const auto saved = host->saveState();

    parameterAt (input).setValueNotifyingHost (0.25f);
    parameterAt (mode).setValueNotifyingHost (0.0f);
    parameterAt (hpf).setValueNotifyingHost (0.0f);
    // Input at 0.25 reads -15 dB, proving the values really moved away from the saved ones before
    // the restore puts them back.
    ASSERT_EQ (parameterAt (input).getCurrentValueAsText(), "-15.00");

    host->restoreState (saved);

    EXPECT_EQ (parameterAt (input).getCurrentValueAsText(), "15.00");
    EXPECT_EQ (parameterAt (mode).getCurrentValueAsText(), "Vintage");
    EXPECT_EQ (parameterAt (hpf).getCurrentValueAsText(), "1000");
}

// The installed file's parameter state handed to the component as it is: the values, under no name.
TEST_F (Vst3ModuleTest, AcceptsAPlainParameterStateFromAFactoryPreset)
{
    juce::String error;
    // The plain form carries values only, so the saved state names no preset and the slot keeps
    // the default path checked below.
    const auto state = FactoryPresetState::readAsComponentState (FactoryPresetState::fileFor ("Drum Bus"), error);
    ASSERT_FALSE (state.isEmpty()) << error;
    ASSERT_TRUE (host->setComponentState (state));

    const std::pair<int, const char*> expected[] = {
        { input, "-6.22" }, { output, "8.01" }, { clamp, "-1.84" }, { warm, "On" }, { tube, "Off" }, { limiterMode, "Safe" },
    };

    for (const auto& [index, text] : expected)
        EXPECT_EQ (parameterAt (index).getCurrentValueAsText(), text) << hostedParameters[index].name;

    const auto componentState = host->saveComponentState();
    const auto saved = juce::AudioProcessor::getXmlFromBinary (componentState.getData(), (int) componentState.getSize());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("presetAPath"), "Factory/Default");
}

// The way pivra_host selects a preset: the state a project saves after the preset was loaded, so that the
// slot (and with it the editor's display) names the preset, with the preset's values unchanged.
TEST_F (Vst3ModuleTest, AcceptsTheSavedStateOfALoadedFactoryPresetUnderItsName)
{
    juce::String error;
    // The named form makes slot A carry the preset's path with a zero change mask, so no parameter
    // counts as changed from the preset; slot B stays at the default preset.
    const auto state = FactoryPresetState::readAsNamedComponentState (FactoryPresetState::fileFor ("Drum Bus"), error);
    ASSERT_FALSE (state.isEmpty()) << error;
    ASSERT_TRUE (host->setComponentState (state));

    const std::pair<int, const char*> expected[] = {
        { input, "-6.22" }, { output, "8.01" }, { clamp, "-1.84" }, { warm, "On" }, { tube, "Off" }, { limiterMode, "Safe" },
        { bypass, "Off" },
    };

    for (const auto& [index, text] : expected)
        EXPECT_EQ (parameterAt (index).getCurrentValueAsText(), text) << hostedParameters[index].name;

    const auto componentState = host->saveComponentState();
    const auto saved = juce::AudioProcessor::getXmlFromBinary (componentState.getData(), (int) componentState.getSize());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getIntAttribute ("isStateA", -1), 1);
    EXPECT_EQ (saved->getStringAttribute ("presetAPath"), "Factory/Drum Bus");
    EXPECT_EQ (saved->getIntAttribute ("dirtyMaskA", -1), 0);
    EXPECT_EQ (saved->getStringAttribute ("presetBPath"), "Factory/Default");

    // A file that holds no parameter state gives no state.
    const auto notAPreset = TestEnvironment::homeFolder().getChildFile ("Not A Preset.qel");
    // A root element with no parameter children, so reading it must fail with an explanatory error
    // instead of yielding an empty state.
    ASSERT_TRUE (notAPreset.replaceWithText ("<PivraState/>"));
    EXPECT_TRUE (FactoryPresetState::readAsNamedComponentState (notAPreset, error).isEmpty());
    EXPECT_TRUE (error.contains ("holds no parameter state")) << error;
    notAPreset.deleteFile();
}

// A host that sets the filters by their texts (the VST3 string-to-value call) gets the ends of the live span
// as typed: it reads them back, and the module filters with them, as a tone well outside the pass band shows
// against the same tone with the filter off.
TEST_F (Vst3ModuleTest, FilterEndsSetByTextAreReadBackAndHeard)
{
    struct End { int index; const char* typed; double sampleRate; double toneHz; };

    // Each end and the step just inside it: HPF at 10 and 11 Hz against a 3 Hz tone, LPF at 20000
    // and 19999 Hz against a 30 kHz tone, which needs the 96 kHz rate to be represented at all.
    const End ends[] = {
        { hpf, "10", 48000.0, 3.0 },    { hpf, "11", 48000.0, 3.0 },
        { lpf, "20000", 96000.0, 30000.0 }, { lpf, "19999", 96000.0, 30000.0 },
    };

    // Renders two seconds of a 0.25 sine at the given rate and measures channel 0 after one
    // second's worth of samples, leaving the filter's onset out of the level.
    const auto settledRmsDb = [this] (double rate, double toneHz)
    {
        juce::AudioBuffer<float> audio (2, static_cast<int> (rate * 2.0));

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (ch, i, 0.25f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * toneHz * i / rate)));

        host->process (audio, rate, blockSize);
        EXPECT_TRUE (DemoSignal::allFinite (audio));
        return DemoSignal::rmsDb (audio, 0, static_cast<int> (rate));
    };

    for (const auto& end : ends)
    {
        SCOPED_TRACE (end.typed);
        auto& filter = parameterAt (end.index);
        // Each row first measures the same tone with its filter off, giving a reference level at
        // that row's rate.
        filter.setValueNotifyingHost (filter.getValueForText ("OFF"));
        ASSERT_EQ (filter.getCurrentValueAsText(), "OFF");
        const auto offDb = settledRmsDb (end.sampleRate, end.toneHz);

        filter.setValueNotifyingHost (filter.getValueForText (end.typed));
        // The typed text must come back unchanged, showing that the end value was stored exactly
        // and not snapped to a neighbouring step.
        EXPECT_EQ (filter.getCurrentValueAsText().toStdString(), end.typed);
        const auto onDb = settledRmsDb (end.sampleRate, end.toneHz);

        // Switching the filter on must cut the out-of-band tone by more than 6 dB against the
        // reference.
        EXPECT_LT (onDb, offDb - 6.0f) << "off " << offDb << " dB, on " << onDb << " dB";
        // Turning the filter off again matters: otherwise the high-pass set in the earlier rows
        // would still be active while the low-pass rows are measured.
        filter.setValueNotifyingHost (filter.getValueForText ("OFF"));
    }
}

/*
 * Drives the preset store's file loader through a fixture that writes preset text to a user-folder
 * file and then loads it, reading the processor's plain parameter values afterwards. The cases
 * cover a factory preset, files that lack parameters or value attributes, and a foreign root
 * element. They also cover base64 attributes, text after the root, and broken, oversized or
 * entity-laden XML, plus non-finite and non-numeric value text. Most tests first move values away
 * from what the file would give with setPlain, so a rejected or partial load shows up as values
 * kept rather than replaced.
 */
#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ProcessorTestHelpers;

namespace
{
    // Fixture whose load helper always goes through a real file on disk, so loading is checked as
    // loadPresetFile sees it, not from an in-memory tree.
    class PresetLoadingTest : public PresetStoreFixture
    {
    protected:
        void load (const juce::String& text)
        {
            // Every call writes the same file name, so each load in a loop overwrites the previous
            // text before it is read.
            store.loadPresetFile (writeTextFile (store.getUserFolder().getChildFile ("Loaded.qel"), text));
        }

        // plain and setPlain work in unnormalised values, so the expectations below read as the
        // numbers written in the preset text, not as 0..1 positions.
        float plain (const char* id) { return plainValue (processor, id); }
        void setPlain (const char* id, float value) { setPlainValue (processor, id, value); }
    };

    juce::String repeated (const char* s, int times) { return juce::String::repeatedString (s, times); }

    // Two well-formed PARAM elements placed inside the broken files: a loader that applied
    // anything before failing would move inGainDb to -5 and releaseMs to 300.
    const char* const validBody = "<PARAM id=\"inGainDb\" value=\"-5.0\"/><PARAM id=\"releaseMs\" value=\"300.0\"/>";
}

TEST_F (PresetLoadingTest, FactoryPresetLoadsItsValues)
{
    // Resolves the name to a file under the preset root and loads it; the expected values below
    // are those of that factory file.
    store.loadPresetFile (store.resolvePresetFile ("Factory/Drum Bus"));

    // Tolerances of 1e-4, and 1e-3 for the value near 188, allow for float rounding of the stored
    // decimal text.
    EXPECT_NEAR (plain ("inGainDb"), -6.22f, 1e-4f);
    EXPECT_NEAR (plain ("outGainDb"), 8.01f, 1e-4f);
    EXPECT_NEAR (plain ("clampCeilDb"), -1.84f, 1e-4f);
    EXPECT_NEAR (plain ("releaseMs"), 188.53f, 1e-3f);
    // These three are compared exactly, as switch values of 1 or 0.
    EXPECT_EQ (plain ("warm"), 1.0f);
    EXPECT_EQ (plain ("tube"), 0.0f);
    EXPECT_EQ (plain ("safeLimiterMode"), 1.0f);
}

TEST_F (PresetLoadingTest, OlderPresetWithoutFiltersLoadsWithBothFiltersOff)
{
    // Both filters are first moved away from the values expected after the load, so the checks
    // show the load reset them: 0 for inputHpf and 20001 for inputLpf when the preset has no
    // filter entries.
    setPlain ("inputHpf", 500.0f);
    setPlain ("inputLpf", 5000.0f);

    load (presetText ({ { "inGainDb", "2.0" } }));

    EXPECT_EQ (plain ("inputHpf"), 0.0f);
    EXPECT_EQ (plain ("inputLpf"), 20001.0f);
    EXPECT_NEAR (plain ("inGainDb"), 2.0f, 1e-4f);
}

TEST_F (PresetLoadingTest, MissingParametersKeepTheirValuesAndAParamWithoutValueTakesItsDefault)
{
    setPlain ("clampCeilDb", -6.0f);
    setPlain ("inGainDb", 5.0f);

    // inGainDb was set to 5 and is written without a value here, and must come back as 0;
    // clampCeilDb is absent from the file and must keep -6.
    load (presetText ({ { "inGainDb", nullptr }, { "outGainDb", "3.0" } }));

    EXPECT_NEAR (plain ("clampCeilDb"), -6.0f, 1e-4f);
    EXPECT_EQ (plain ("inGainDb"), 0.0f);
    EXPECT_NEAR (plain ("outGainDb"), 3.0f, 1e-4f);
}

TEST_F (PresetLoadingTest, ForeignRootLoadsIntoTheParameterTreesOwnType)
{
    // The root is named SomethingElse and carries extra attributes; afterwards the state keeps its
    // type PivraParams and gains no isStateA, so only the PARAM values cross over.
    load (presetText ({ { "inGainDb", "-5.0" } }, "SomethingElse", "isStateA=\"0\" presetName=\"x\""));

    EXPECT_NEAR (plain ("inGainDb"), -5.0f, 1e-4f);
    EXPECT_TRUE (processor.parameters.state.hasType ("PivraParams"));
    EXPECT_FALSE (processor.parameters.state.hasProperty ("isStateA"));
}

// Each of these leaves the parameters exactly as they were: nothing of the file is applied.
TEST_F (PresetLoadingTest, UnreadableAndHostileFilesChangeNothing)
{
    const juce::String declaration ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    const juce::String entityBomb = declaration + "<!DOCTYPE PivraParams [<!ENTITY a \"aaaaaaaaaaaaaaaa\">"
                                  + "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                                  + "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                                  + "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
                                  + "<PivraParams name=\"&d;&d;&d;&d;\">" + validBody + "</PivraParams>";
    const juce::String externalEntity = declaration + "<!DOCTYPE PivraParams [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                                      + "<PivraParams leak=\"&x;\">" + validBody + "</PivraParams>";

    struct Hostile { const char* what; juce::String text; };

    // Each text reaches the loader broken or oversized in a different way: unclosed root, an
    // attribute cut mid-value, 100000 nested elements, nested entity definitions, an external
    // entity, and a comment just over 1 MiB ((1 << 20) + 16 characters).
    const Hostile files[] = {
        { "plain text",        "this is not a preset" },
        { "truncated XML",     declaration + "<PivraParams>" + validBody },
        { "cut in the root",   declaration + "<PivraParams isStateA=\"1" },
        { "deep nesting",      declaration + "<PivraParams>" + validBody + repeated ("<a>", 100000) + "</PivraParams>" },
        { "entity expansion",  entityBomb },
        { "external entity",   externalEntity },
        { "oversize file",     declaration + "<PivraParams>" + validBody + "<!--" + repeated ("x", (1 << 20) + 16) + "--></PivraParams>" },
    };

    // Values off what validBody would set (inGainDb -5, releaseMs 300) and off a filter reset, so
    // any partial application is caught.
    setPlain ("inGainDb", 7.0f);
    setPlain ("releaseMs", 40.0f);
    setPlain ("inputHpf", 120.0f);

    for (const auto& file : files)
    {
        // The three checks run after every load, so the one file that applied something fails with
        // its own label.
        load (file.text);
        EXPECT_NEAR (plain ("inGainDb"), 7.0f, 1e-4f) << file.what;
        EXPECT_NEAR (plain ("releaseMs"), 40.0f, 1e-3f) << file.what;
        EXPECT_NEAR (plain ("inputHpf"), 120.0f, 1e-3f) << file.what;
    }

    // Nor do a missing file, an empty file and a folder.
    const auto folder = store.getUserFolder().getChildFile ("Folder.qel");
    folder.createDirectory();

    // juce::File() is the empty path; like a missing file, an empty file and a directory it must
    // leave inGainDb at 7.
    for (const auto& file : { store.getUserFolder().getChildFile ("Missing.qel"), writeTextFile (store.getUserFolder().getChildFile ("Empty.qel"), {}), folder, juce::File() })
    {
        store.loadPresetFile (file);
        EXPECT_NEAR (plain ("inGainDb"), 7.0f, 1e-4f) << file.getFullPathName();
    }
}

// "base64:" attributes would make the framework allocate whatever length they declare.
TEST_F (PresetLoadingTest, Base64AttributesAreDroppedAndTheRestLoads)
{
    // base64: attributes go both on the root and on a PARAM, declaring lengths near two billion;
    // the PARAM's -5.0 must still apply, and neither the prefixed nor the bare attribute name may
    // appear on the state.
    load (presetText ({ { "inGainDb", "-5.0" } }, "PivraParams", "base64:evil=\"2000000000.AAAA\"")
              .replace ("<PARAM id=\"inGainDb\"", "<PARAM base64:blob=\"1999999999.AAAAAAAA\" id=\"inGainDb\""));

    EXPECT_NEAR (plain ("inGainDb"), -5.0f, 1e-4f);
    EXPECT_FALSE (processor.parameters.state.hasProperty ("base64:evil"));
    EXPECT_FALSE (processor.parameters.state.hasProperty ("evil"));
}

// A value that is not a finite number never reaches the chain: the parameter takes its default.
TEST_F (PresetLoadingTest, NonFiniteValuesGiveTheDefaultAndHugeOnesClamp)
{
    // Pairs of value text and the expected releaseMs. Non-finite text, including 1e400, which
    // overflows a double, gives 150. Finite but out-of-range text clamps: 99999 and 1e39 give
    // 2000, and -1e39 gives 1.
    const std::pair<const char*, float> values[] = {
        { "nan", 150.0f }, { "NaN", 150.0f }, { "-nan", 150.0f }, { "inf", 150.0f }, { "-inf", 150.0f },
        { "Infinity", 150.0f }, { "1e400", 150.0f }, { "-1e400", 150.0f },
        { "1e39", 2000.0f }, { "-1e39", 1.0f }, { "99999", 2000.0f },
    };

    for (const auto& [text, expected] : values)
    {
        // releaseMs is reset to 40 each round so a kept value is not mistaken for the expected
        // one; inGainDb gets the same text to check a second parameter.
        setPlain ("releaseMs", 40.0f);
        load (presetText ({ { "releaseMs", text }, { "inGainDb", text } }));

        EXPECT_NEAR (plain ("releaseMs"), expected, 1e-3f) << text;

        // Every raw parameter, not only the two written, must end finite and inside its
        // normalisable range after each load.
        for (const auto* id : rawParameterIds)
        {
            const auto v = plain (id);
            const auto& range = parameter (processor, id).getNormalisableRange();
            EXPECT_TRUE (std::isfinite (v) && v >= range.start && v <= range.end) << id << " after " << text << " is " << v;
        }
    }
}

TEST_F (PresetLoadingTest, ACommentAfterTheRootDoesNotStopTheLoad)
{
    // Text after the closing root element, here a comment, must not make the parser reject the
    // whole file.
    load (presetText ({ { "inGainDb", "-5.0" } }) + "<!-- saved by hand -->\n");
    EXPECT_NEAR (plain ("inGainDb"), -5.0f, 1e-4f);
}

// A value whose text is not one number as a whole is ignored like NaN: the parameter takes its default
// (an empty low-pass value once meant a 10 Hz filter). White space around the number is fine.
TEST_F (PresetLoadingTest, ValueTextThatIsNotAWholeNumberGivesTheDefault)
{
    // inputLpf text and its expected value: anything but one whole number, with only surrounding
    // white space allowed, gives 20001, while a plus sign, exponents and a leading or trailing
    // decimal point parse.
    const std::pair<const char*, float> rows[] = {
        { "", 20001.0f }, { " ", 20001.0f }, { "12abc", 20001.0f }, { "1.5.2", 20001.0f }, { "0x10", 20001.0f },
        { "1,5", 20001.0f }, { "500 500", 20001.0f }, { "5e", 20001.0f }, { "--500", 20001.0f }, { "+-500", 20001.0f },
        { "abc", 20001.0f }, { "nan", 20001.0f },
        { " 500 ", 500.0f }, { "\t500.0\r\n", 500.0f }, { "+500", 500.0f }, { "5e2", 500.0f }, { "500.", 500.0f },
        { "1E+03", 1000.0f }, { ".5e3", 500.0f },
    };

    for (const auto& [text, expected] : rows)
    {
        setPlain ("inputLpf", 5000.0f);
        load (presetText ({ { "inputLpf", text } }));
        // EXPECT_EQ compares exactly, which holds because 500, 1000 and 20001 are exact in float.
        EXPECT_EQ (plain ("inputLpf"), expected) << juce::String (text).quoted();
    }
}

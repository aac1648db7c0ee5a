/*
 * Checks the resources compiled into the program against a hand-kept table: their names, original
 * file names and byte sizes, the headers of the images and fonts, and the contents of every
 * factory preset. items follows the generated name list entry for entry, and the first test
 * compares the two index by index, so adding or reordering a resource means editing items to
 * match. lookUp copies a named resource into a MemoryBlock and returns an empty block for an
 * unknown name. factoryPresets holds the parameter values and line-ending style that each preset
 * file must carry.
 */
#include <EmbeddedResourceFileName.h>

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cstring>
#include <map>

namespace
{
    // Selects which check applies to an entry: an exact byte count for presets and fonts, or pixel
    // dimensions for images.
    enum class Kind { preset, font, image };

    struct Item
    {
        const char* resourceName;
        const char* fileName;
        Kind kind;
        int bytes;          // presets and fonts: their exact size
        int width, height;  // images
    };

    // The table in the order of its name list.
    const Item items[] = {
        { "_808_Texture_qel",           "808 Texture.qel",            Kind::preset, 690, 0, 0 },
        { "All_Lights_On_qel",          "All Lights On.qel",          Kind::preset, 697, 0, 0 },
        { "Colourful_Master_Bus_qel",   "Colourful Master Bus.qel",   Kind::preset, 690, 0, 0 },
        { "Default_qel",                "Default.qel",                Kind::preset, 660, 0, 0 },
        { "Drum_Bus_qel",               "Drum Bus.qel",               Kind::preset, 718, 0, 0 },
        { "Guitar_Push_qel",            "Guitar Push.qel",            Kind::preset, 679, 0, 0 },
        { "Instrument_Bus_Is_Safe_qel", "Instrument Bus Is Safe.qel", Kind::preset, 675, 0, 0 },
        { "Kick_Drum_Helper_qel",       "Kick Drum Helper.qel",       Kind::preset, 709, 0, 0 },
        { "Loop_Goodness_qel",          "Loop Goodness.qel",          Kind::preset, 698, 0, 0 },
        { "Lots_Of_Excitement_qel",     "Lots Of Excitement.qel",     Kind::preset, 679, 0, 0 },
        { "Mix_Bus_Rounder_qel",        "Mix Bus Rounder.qel",        Kind::preset, 666, 0, 0 },
        { "PreMaster_Warmth_qel",       "PreMaster Warmth.qel",       Kind::preset, 673, 0, 0 },
        { "Smash_N_Grab_qel",           "Smash N Grab.qel",           Kind::preset, 668, 0, 0 },
        { "Vintage_Bass_qel",           "Vintage Bass.qel",           Kind::preset, 677, 0, 0 },
        { "Warm_Hug_qel",               "Warm Hug.qel",               Kind::preset, 692, 0, 0 },
        { "JostBlack_ttf",              "JostBlack.ttf",              Kind::font,   61692, 0, 0 },
        { "PIVRA_BG_png",               "PIVRA_BG.png",               Kind::image,  0, 1600, 960 },
        { "PIVRA_BG_GRIT_png",          "PIVRA_BG_GRIT.png",          Kind::image,  0, 1600, 960 },
        { "PIVRA_KNOB_WHITE_png",       "PIVRA_KNOB_WHITE.png",       Kind::image,  0, 192, 192 },
        { "PIVRA_SLIDER_PINK_png",      "PIVRA_SLIDER_PINK.png",      Kind::image,  0, 144, 80 },
        { "PIVRA_SLIDER_WHITE_png",     "PIVRA_SLIDER_WHITE.png",     Kind::image,  0, 80, 80 },
        { "MontserratBold_ttf",         "MontserratBold.ttf",         Kind::font,   335788, 0, 0 },
        { "MontserratLight_ttf",        "MontserratLight.ttf",        Kind::font,   330888, 0, 0 },
        { "MontserratMedium_ttf",       "MontserratMedium.ttf",       Kind::font,   330872, 0, 0 },
        { "VUSK_KNOB_WHITE_png",        "VUSK_KNOB_WHITE.png",        Kind::image,  0, 128, 128 },
    };

    // The eight-byte signature that opens every PNG file. It has no terminator, so it is always
    // compared by its sizeof, never by strlen.
    constexpr unsigned char pngSignature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };

    // PNG stores the IHDR width and height as 32-bit big-endian integers. This reads one of them
    // at a byte offset.
    juce::uint32 bigEndianAt (const char* data, int offset)
    {
        return juce::ByteOrder::bigEndianInt (data + offset);
    }

    // When the name is unknown, data is null and an empty block is returned. The null check keeps
    // an unset size from ever reaching the size_t cast.
    juce::MemoryBlock lookUp (const char* name)
    {
        int size = -1;
        const auto* data = EmbeddedResources::getNamedResource (name, size);
        return data == nullptr ? juce::MemoryBlock() : juce::MemoryBlock (data, static_cast<size_t> (size));
    }
}

TEST (EmbeddedResources, NameListHoldsTheTwentyFiveItemsInOrderWithTheirFileNamesAndSizes)
{
    // ASSERT rather than EXPECT, so the loop cannot index items past its end when the generated
    // list has grown.
    ASSERT_EQ (EmbeddedResources::namedResourceListSize, static_cast<int> (std::size (items)));

    for (int i = 0; i < EmbeddedResources::namedResourceListSize; ++i)
    {
        const auto& item = items[i];
        SCOPED_TRACE (item.resourceName);

        EXPECT_STREQ (EmbeddedResources::namedResourceList[i], item.resourceName);
        EXPECT_STREQ (EmbeddedResources::originalFilenames[i], item.fileName);
        // The file name is checked two ways, through the parallel array at index i and through
        // lookup by resource name; both must agree.
        EXPECT_STREQ (EmbeddedResources::getNamedResourceFileName (item.resourceName), item.fileName);

        int size = 0;
        ASSERT_NE (EmbeddedResources::getNamedResource (item.resourceName, size), nullptr);

        // Images are not counted in bytes. Their size is checked by pixel dimensions in the image
        // test.
        if (item.kind != Kind::image)
            EXPECT_EQ (size, item.bytes);
    }
}

TEST (EmbeddedResources, LookupByNameFindsOnlyExactResourceNames)
{
    // size starts at -1 so the expectation proves that a null name makes the lookup write 0 rather
    // than leave size untouched.
    int size = -1;
    EXPECT_EQ (EmbeddedResources::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);

    struct Lookup { const char* name; int bytes; const char* begins; };

    // A null begins marks a name that must not resolve. These show that lookup is exact and
    // case-sensitive, and that a file name is not accepted as a resource name. A bytes of -1 skips
    // the size check.
    const Lookup lookups[] = {
        { "Default_qel", 660, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" },
        { "_808_Texture_qel", 690, "<?xml" },
        { "PIVRA_BG_png", -1, reinterpret_cast<const char*> (pngSignature) },
        { "Default.qel", 0, nullptr },   // a file name, not a resource name
        { "default_qel", 0, nullptr },   // wrong case
        { "", 0, nullptr },
    };

    for (const auto& lookup : lookups)
    {
        SCOPED_TRACE (lookup.name);
        const auto block = lookUp (lookup.name);

        if (lookup.begins == nullptr)
        {
            // Reset to -1 before each failing lookup so the following check sees the 0 written for
            // this name, not one left over from an earlier lookup.
            size = -1;
            EXPECT_EQ (EmbeddedResources::getNamedResource (lookup.name, size), nullptr);
            EXPECT_EQ (size, 0);
            continue;
        }

        if (lookup.bytes >= 0)
            EXPECT_EQ (static_cast<int> (block.getSize()), lookup.bytes);

        // The signature row is recognised by pointer identity and compared over sizeof bytes. Text
        // prefixes use strlen; for example, "<?xml" gives 5.
        const auto prefixLength = lookup.begins == reinterpret_cast<const char*> (pngSignature) ? sizeof (pngSignature)
                                                                                                 : std::strlen (lookup.begins);
        // ASSERT so memcmp never reads past the end of a shorter block.
        ASSERT_GE (block.getSize(), prefixLength);
        EXPECT_EQ (std::memcmp (block.getData(), lookup.begins, prefixLength), 0);
    }

    EXPECT_STREQ (EmbeddedResources::getNamedResourceFileName ("_808_Texture_qel"), "808 Texture.qel");

    // The names that fail resource lookup must also give a null file name.
    for (const auto* missing : { "default_qel", "Default.qel", "" })
        EXPECT_EQ (EmbeddedResources::getNamedResourceFileName (missing), nullptr) << missing;

    EXPECT_EQ (EmbeddedResources::getNamedResourceFileName (nullptr), nullptr);
}

TEST (EmbeddedResources, ImagesAreEightBitRgbaPngsOfTheirPixelSizes)
{
    for (const auto& item : items)
    {
        if (item.kind != Kind::image)
            continue;

        SCOPED_TRACE (item.resourceName);
        const auto block = lookUp (item.resourceName);
        const auto* data = static_cast<const char*> (block.getData());
        // 33 bytes covers the 8-byte signature plus the IHDR chunk: 4 length, 4 type, 13 data and
        // 4 CRC bytes. Every offset read below is therefore in bounds.
        ASSERT_GT (block.getSize(), 33u);

        EXPECT_EQ (std::memcmp (data, pngSignature, sizeof (pngSignature)), 0);
        // The chunk type follows the signature and a 4-byte length, at offset 12. Width sits at
        // 16, height at 20, bit depth at 24 and colour type at 25.
        EXPECT_EQ (std::memcmp (data + 12, "IHDR", 4), 0);
        EXPECT_EQ (bigEndianAt (data, 16), static_cast<juce::uint32> (item.width));
        EXPECT_EQ (bigEndianAt (data, 20), static_cast<juce::uint32> (item.height));
        EXPECT_EQ (data[24], 8);  // bits per channel
        EXPECT_EQ (data[25], 6);  // colour type: RGBA

        // Decoding the whole file with JUCE confirms that the data beyond the header is a loadable
        // image of the same size.
        const auto image = juce::ImageFileFormat::loadFrom (block.getData(), block.getSize());
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), item.width);
        EXPECT_EQ (image.getHeight(), item.height);
    }
}

TEST (EmbeddedResources, FontsAreTrueTypeFiles)
{
    for (const auto& item : items)
    {
        if (item.kind != Kind::font)
            continue;

        const auto block = lookUp (item.resourceName);
        ASSERT_GE (block.getSize(), 4u) << item.resourceName;
        // TrueType files begin with the big-endian version tag 0x00010000.
        EXPECT_EQ (juce::ByteOrder::bigEndianInt (block.getData()), 0x00010000u) << item.resourceName;
    }
}

namespace
{
    // The expected contents of one factory preset file. crlf states whether its lines end in CRLF.
    // The on/off and choice fields are ints, converted to double when compared.
    struct FactoryPreset
    {
        const char* resourceName;
        bool crlf;
        float inGainDb, outGainDb, clampCeilDb, releaseMs;
        int warm, trafo, tube, clara, grit, fx, mode;
    };

    // Each preset is fetched by name, so this table's order does not have to match items.
    const FactoryPreset factoryPresets[] = {
        { "_808_Texture_qel",           true,  0.0f,   0.0f,  -3.21f,  100.0f,    1, 1, 0, 0, 0, 0, 0 },
        { "All_Lights_On_qel",          true,  15.23f, 0.0f,  -15.50f, 9.92f,     1, 1, 1, 1, 1, 1, 1 },
        { "Colourful_Master_Bus_qel",   false, 1.00f,  0.0f,  -1.00f,  100.0f,    0, 0, 0, 0, 1, 0, 0 },
        { "Default_qel",                true,  0.0f,   0.0f,  0.0f,    150.0f,    0, 0, 0, 0, 0, 0, 0 },
        { "Drum_Bus_qel",               true,  -6.22f, 8.01f, -1.84f,  188.53f,   1, 1, 0, 1, 0, 0, 0 },
        { "Guitar_Push_qel",            false, 0.0f,   0.0f,  -1.00f,  100.0f,    0, 0, 1, 1, 1, 0, 0 },
        { "Instrument_Bus_Is_Safe_qel", false, 0.0f,   0.0f,  -3.00f,  100.0f,    0, 0, 0, 0, 1, 0, 0 },
        { "Kick_Drum_Helper_qel",       true,  3.66f,  0.0f,  -2.90f,  323.77f,   1, 0, 1, 1, 1, 0, 1 },
        { "Loop_Goodness_qel",          true,  3.48f,  0.0f,  -0.57f,  10.0f,     1, 0, 1, 1, 1, 0, 1 },
        { "Lots_Of_Excitement_qel",     false, 0.0f,   0.0f,  -5.00f,  100.0f,    1, 1, 1, 0, 1, 0, 0 },
        { "Mix_Bus_Rounder_qel",        false, 0.0f,   0.0f,  0.0f,    100.0f,    1, 0, 0, 0, 0, 0, 0 },
        { "PreMaster_Warmth_qel",       false, 0.0f,   0.0f,  -3.00f,  100.0f,    1, 0, 0, 1, 0, 0, 0 },
        { "Smash_N_Grab_qel",           true,  0.0f,   0.0f,  -10.00f, 10.0f,     1, 1, 1, 1, 1, 0, 0 },
        { "Vintage_Bass_qel",           false, 0.0f,   0.0f,  -1.00f,  100.0f,    1, 1, 0, 0, 1, 0, 0 },
        { "Warm_Hug_qel",               true,  0.0f,   0.0f,  -2.00f,  212.85f,   1, 1, 1, 0, 0, 0, 0 },
    };
}

TEST (EmbeddedResources, FactoryPresetsAreCompletePresetFilesWithTheirValues)
{
    // The 16 ids sorted alphabetically, which is the order each file must list its PARAM elements
    // in. Child i is compared with entry i, so the same parameters in another order fail.
    const char* sortedIds[] = { "bypassOn", "clampCeilDb", "clampLinkMode", "clara", "fx", "grit", "inGainDb", "inputHpf",
                                "inputLpf", "mode", "outGainDb", "releaseMs", "safeLimiterMode", "trafo", "tube", "warm" };

    for (const auto& preset : factoryPresets)
    {
        SCOPED_TRACE (preset.resourceName);
        const auto block = lookUp (preset.resourceName);
        const auto text = block.toString();
        // The header must be followed by an empty line, that is, the declaration, eol and eol
        // again, in the file's own line-ending style.
        const juce::String eol (preset.crlf ? "\r\n" : "\n");

        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + eol + eol));
        EXPECT_TRUE (text.endsWith ("</PivraParams>" + eol));
        // A CRLF file must contain CRLF, and an LF file none. After every CRLF is removed, no lone
        // CR may remain in either kind.
        EXPECT_EQ (text.contains ("\r\n"), preset.crlf);
        EXPECT_EQ (text.replace ("\r\n", "").containsChar ('\r'), false);

        const auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("PivraParams"));
        EXPECT_EQ (xml->getNumAttributes(), 0);
        // ASSERT, so getChildElement(i) in the loop below never returns null.
        ASSERT_EQ (xml->getNumChildElements(), 16);

        std::map<juce::String, double> values;

        for (int i = 0; i < 16; ++i)
        {
            const auto* param = xml->getChildElement (i);
            EXPECT_TRUE (param->hasTagName ("PARAM"));
            EXPECT_EQ (param->getStringAttribute ("id"), sortedIds[i]);
            // -999 stands in for a missing or unparsable value, which then fails its EXPECT_NEAR.
            values[param->getStringAttribute ("id")] = param->getDoubleAttribute ("value", -999.0);
        }

        // Eleven values come from the preset row. The last five are the same in every factory
        // preset: bypass off, HPF 0, LPF 20001, limiter mode 1 and clamp link 0.
        const std::pair<const char*, double> expected[] = {
            { "inGainDb", preset.inGainDb }, { "outGainDb", preset.outGainDb }, { "clampCeilDb", preset.clampCeilDb },
            { "releaseMs", preset.releaseMs }, { "warm", preset.warm }, { "trafo", preset.trafo }, { "tube", preset.tube },
            { "clara", preset.clara }, { "grit", preset.grit }, { "fx", preset.fx }, { "mode", preset.mode },
            { "bypassOn", 0 }, { "inputHpf", 0 }, { "inputLpf", 20001 }, { "safeLimiterMode", 1 }, { "clampLinkMode", 0 },
        };

        for (const auto& [id, value] : expected)
            EXPECT_NEAR (values[id], value, 0.005) << id;
    }
}

/*
 * Feeds malformed and hostile state to the processor's restore and to the SafeXml checks, and
 * expects each to be refused. The fixture's state is saved once. Every hostile row is then built
 * either from raw bytes or by copying that saved XML and editing one attribute or child. The rows
 * are restored one after another on the same instance, so a row that slipped anything through
 * would also spoil the comparison for every later row. The SafeXml tests call isValidUtf8 and
 * parse directly, with byte rows and with text after a document root.
 */
#include "state/SafeXml.h"
#include "SlotTestSupport.h"

using namespace SlotTestSupport;

namespace
{
    juce::String base64Of (const juce::MemoryBlock& block) { return block.toBase64Encoding(); }

    // The active slot's blob with "base64:" attributes that claim two gigabytes.
    juce::String blobWithBase64Attributes (const juce::String& stateText)
    {
        // The child's text is in JUCE's size-prefixed base64 form, so it is decoded back into the
        // blob before it is parsed and edited.
        juce::MemoryBlock blob;
        blob.fromBase64Encoding (stateText);
        auto xml = toXml (blob);
        // Goes on the blob's own root, one level below the outer state, so the check must reach
        // into nested slot blobs and not stop at the outer document.
        xml->setAttribute ("base64:evil", "2147483647.AAAA");

        // The first child is edited only if there is one, so the helper still works on a blob with
        // no children.
        if (auto* param = xml->getFirstChildElement())
            param->setAttribute ("base64:value", "-1.AAAA");

        // Encoded again in the same form, so the edited blob can replace the STATE_A text
        // unchanged in shape.
        return base64Of (toBinary (*xml));
    }
}

class HostileState : public SlotFixture {};

// Whatever a project file holds, a restore neither throws nor lets it through: each of these leaves the
// instance exactly as it was, so saving again gives the same bytes.
TEST_F (HostileState, DocumentsThatMustChangeNothing)
{
    // The reference bytes that every row, and the null and negative-size calls at the end, must
    // reproduce exactly.
    const auto original = saveState (processor);
    // Reads a child's text from a fresh parse of the original, so no row's edits can leak into
    // another's.
    const auto originalText = [&original] (const char* child) { return toXml (original)->getChildByName (child)->getAllSubText(); };

    // Each call parses its own copy of the original, so the edits stay independent and the
    // original block is never changed.
    const auto variant = [&original] (std::function<void (juce::XmlElement&)> edit)
    {
        auto xml = toXml (original);
        edit (*xml);
        return toBinary (*xml);
    };

    const auto childText = [] (const char* child, juce::String text)
    {
        // Captures by value because the returned lambda outlives this call's parameters; text is a
        // copy and child points to a literal.
        return [child, text] (juce::XmlElement& xml) { setChildText (xml, child, text); };
    };

    juce::MemoryBlock random (1024);
    // A fixed seed keeps the random row the same on every run, so a failure can be reproduced.
    juce::Random (99).fillBitsRandomly (random.getData(), random.getSize());

    // Nested entities: c holds ten b, b holds ten a, and a is ten characters, so the path would
    // expand to 1000 characters from a far shorter text.
    const auto laughs = juce::String ("<!DOCTYPE PivraState [<!ENTITY a \"aaaaaaaaaa\">"
                                      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
                                      "<PivraState presetAPath=\"&c;\"/>");

    const auto fullParameterState = [this]
    {
        // A bare parameter tree rather than the full slot state, to check that such a tree with a
        // huge base64 claim is refused as well.
        auto xml = processor.parameters.copyState().createXml();
        // 4000000000 is larger than a signed 32-bit int can hold.
        xml->setAttribute ("base64:x", "4000000000.A");
        return toBinary (*xml);
    };

    // A state that would apply, but for a UTF-8 sequence cut short at its end.
    juce::MemoryBlock invalidUtf8;
    {
        // The array's size counts its terminating zero, so the written text ends with the
        // cut-short sequence and then a zero, the same shape as the two-byte row of the UTF-8
        // test.
        const char text[] = "<PivraParams><PARAM id=\"outGainDb\" value=\"9\"/></PivraParams>\xc3";
        juce::MemoryOutputStream out (invalidUtf8, false);
        // Header and length are written as the binary state format expects, so only the text's
        // encoding is wrong.
        out.writeInt (0x21324356);
        out.writeInt (static_cast<int> (sizeof (text)));
        out.write (text, sizeof (text));
    }

    const struct { const char* name; juce::MemoryBlock data; } rows[] = {
        { "nothing",                          {} },
        { "only the magic",                   juce::MemoryBlock ("VC2!", 4) },
        { "magic and zero length",            juce::MemoryBlock ("VC2!\0\0\0\0\0", 9) },
        { "random bytes",                     random },
        { "not XML",                          binaryOfText ("not xml <<< at all") },
        { "nested a hundred thousand deep",   binaryOfText ("<PivraState>" + juce::String::repeatedString ("<a>", 100000)) },
        { "entity expansion",                 binaryOfText (laughs) },
        { "beyond the size bound",            binaryOfText ("<PivraParams><!--" + juce::String::repeatedString ("x", 5 << 20)
                                                            + "--><PARAM id=\"outGainDb\" value=\"9\"/></PivraParams>") },
        { "invalid UTF-8",                    invalidUtf8 },
        { "processing instruction in content", binaryOfText ("<?xml version=\"1.0\"?><PivraParams><?pi?>text</PivraParams>") },
        { "another plug-in's state",          binaryOfText ("<OtherPlugin isStateA=\"0\" globalBypassOn=\"1\"/>") },
        { "cut inside the root's start tag",  binaryOfText ("<PivraState isStateA=\"0\" globalBypassOn=\"1\" presetAPath=\"User/Cu") },
        { "cut after a child",                binaryOfText ("<PivraState isStateA=\"0\" uiShortcutsEnabled=\"0\"><BASELINE_A/>") },
        { "negative byte counts",             variant ([&] (auto& x) { setChildText (x, "STATE_A", "-1.abc"); setChildText (x, "STATE_B", "-1."); }) },
        { "byte count of four gigabytes",     variant (childText ("STATE_B", "4294967295.AAAA")) },
        { "byte count beyond 32 bits",        variant (childText ("STATE_B", "99999999999999.A")) },
        { "byte count against short text",    variant (childText ("STATE_B", "12.AB")) },
        { "characters outside the alphabet",  variant (childText ("STATE_B", "3.*&^%")) },
        { "base64 attributes",                variant ([&] (auto& x) {
                                                  // 2000000000 on the outer root, next to the nested
                                                  // blob's claims, so both levels carry a base64
                                                  // attribute.
                                                  x.setAttribute ("base64:isStateA", "2000000000.A");
                                                  setChildText (x, "STATE_A", blobWithBase64Attributes (originalText ("STATE_A"))); }) },
        { "masks beyond fifteen bits",        variant ([] (auto& x) { x.setAttribute ("dirtyMaskA", "-2147483648");
                                                                      // 65536 is 2^16, and the other value is the most
                                                                      // negative int; neither fits in fifteen bits.
                                                                      x.setAttribute ("dirtyMaskB", "65536"); }) },
        { "a preset path of megabytes",       variant ([] (auto& x) { x.setAttribute ("presetBPath", juce::String::repeatedString ("User/", 200000)); }) },
        { "a plain state with base64",        fullParameterState() },
    };

    // The instance is never reset between rows, so each row is also checked against whatever the
    // earlier rows tried to leave behind.
    for (const auto& row : rows)
    {
        ASSERT_NO_THROW (processor.setStateInformation (row.data.getData(), static_cast<int> (row.data.getSize()))) << row.name;
        // The parameter tree must keep its root type; a restore that swapped in another tree would
        // fail here even if the saved bytes happened to match.
        EXPECT_EQ (processor.parameters.copyState().getType().toString(), "PivraParams") << row.name;
        EXPECT_EQ (saveState (processor), original) << row.name;
    }

    // A null pointer with a positive size, then a valid pointer with a negative size: both must be
    // ignored without a read.
    ASSERT_NO_THROW (processor.setStateInformation (nullptr, 100));
    ASSERT_NO_THROW (processor.setStateInformation (original.getData(), -5));
    EXPECT_EQ (saveState (processor), original);
}

TEST (SafeXmlText, OnlyWellFormedUtf8IsAccepted)
{
    const struct { const char* bytes; size_t size; bool valid; } rows[] = {
        { "plain",                 5, true },
        { "W\xc3\xa4rme",          6, true },
        { "\xf0\x9f\x8e\xb5",      4, true },
        { "ends in \0 \xc3",      11, true },      // nothing after a zero byte is read
        { "\xc3",                  1, false },     // cut short at the end
        { "\xc3\0",                2, false },
        { "\xe2\x82",              2, false },
        { "\xe2\x82x",             3, false },
        { "\x80",                  1, false },
        { "\xc0\xaf",              2, false },
        { "\xff\xbf\xbf\xbf",      4, false },
    };

    // On failure the row is printed in hex, because most of these bytes do not print.
    for (const auto& row : rows)
        EXPECT_EQ (SafeXml::isValidUtf8 (row.bytes, row.size), row.valid) << juce::String::toHexString (row.bytes, static_cast<int> (row.size));
}

// After the root's end only white space and comments may follow, as after any XML document; anything
// else there, and a document that ends before its root does, is refused.
TEST (SafeXmlText, OnlyWhiteSpaceAndCommentsMayFollowTheRoot)
{
    // CRLF line ends in the declaration and root check that line breaks of either kind count as
    // white space.
    const juce::String declaration ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n");
    const juce::String root ("<PivraParams>\r\n  <PARAM id=\"inGainDb\" value=\"-5.0\"/>\r\n</PivraParams>");

    const struct { const char* trailer; bool accepted; } rows[] = {
        { "",                                      true },
        { "\r\n",                                  true },
        { " \t\r\n\n ",                            true },
        { "\n<!-- saved by hand -->\n",            true },
        { "<!-- a --><!-- b -->",                  true },
        { "\n<!-- a -->\r\n\t<!-- b -->  \n",      true },
        { "<!---->",                               true },
        { "<!-- <PivraParams> & </PivraParams> -->", true },
        { "<?pi data?>",                           false },
        { "<!-- ok --><?pi?>",                     false },
        { "text",                                  false },
        { "<!-- ok -->\ntext",                     false },
        { "<Other/>",                              false },
        { "<PivraParams/>",                        false },
        { "<![CDATA[x]]>",                         false },
        { "<!-- unterminated",                     false },
        { "<!-- unterminated --",                  false },
        { "<!-- ok --><!-- unterminated ->",       false },
        { "<!-->",                                 false },
        { "<!-- a -- b -->",                       false },
        { "<!-- a --->",                           false },
        { "<!-- a -->>",                           false },
    };

    for (const auto& row : rows)
    {
        // The same trailer is tried after a root with content and, below, after a self-closed
        // root.
        const auto xml = SafeXml::parse (declaration + root + row.trailer, SafeXml::presetFileLimits);
        EXPECT_EQ (xml != nullptr, row.accepted) << juce::String (row.trailer).quoted();

        // A self-closed root follows the same rule.
        const auto empty = SafeXml::parse (declaration + "<PivraParams/>" + row.trailer, SafeXml::presetFileLimits);
        // The accepted rows include several comments in a row and an empty comment; the refused
        // rows include a doubled dash inside a comment and an extra character after its close.
        EXPECT_EQ (empty != nullptr, row.accepted) << "self-closed, " << juce::String (row.trailer).quoted();
    }

    // Comments at the end do not make a document cut short inside its root whole.
    for (const auto* cut : { "<PivraParams>\n  <PARAM id=\"inGainDb\" value=\"-5.0\"/>\n<!-- c -->\n",
                             "<PivraParams><PARAM id=\"inGainDb\" value=\"-5.0\"/><!-- </PivraParams> -->",
                             "<PivraParams><PARAM id=\"inGainDb\" value=\"-5.0\"></PARAM><!-- c -->" })
        EXPECT_EQ (SafeXml::parse (declaration + cut, SafeXml::presetFileLimits), nullptr) << cut;
}

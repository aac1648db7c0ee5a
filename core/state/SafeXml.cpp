#include "state/SafeXml.h"

#include <cstring>
#include <optional>

namespace SafeXml
{
namespace
{
    bool startsWith (juce::String::CharPointerType p, const char* prefix) noexcept
    {
        for (; *prefix != 0; ++prefix, ++p)
            if (*p != static_cast<juce::juce_wchar> (*prefix))
                return false;

        return true;
    }

    // Moves past the next occurrence of the terminator, or to the end.
    void skipPast (juce::String::CharPointerType& p, const char* terminator) noexcept
    {
        while (! p.isEmpty() && ! startsWith (p, terminator))
            ++p;

        for (auto* t = terminator; *t != 0 && ! p.isEmpty(); ++t)
            ++p;
    }

    // Moves past a comment, a CDATA section, a processing instruction or a declaration at p; false
    // (and p unmoved) at anything else.
    bool skipMarkupOtherThanElements (juce::String::CharPointerType& p) noexcept
    {
        if (startsWith (p, "<!--"))       { skipPast (p, "-->"); return true; }
        if (startsWith (p, "<![CDATA["))  { skipPast (p, "]]>"); return true; }
        if (startsWith (p, "<?"))         { skipPast (p, "?>"); return true; }
        if (startsWith (p, "<!"))         { skipPast (p, ">"); return true; }
        return false;
    }

    struct OpeningTag
    {
        bool closed = false, selfClosed = false, endsInsideQuotes = false;
    };

    // Moves past an opening tag (p just after its "<"), finding its end outside quoted attribute values.
    OpeningTag skipOpeningTag (juce::String::CharPointerType& p) noexcept
    {
        OpeningTag tag;
        juce::juce_wchar quote = 0, previous = 0;

        while (! p.isEmpty())
        {
            const auto c = *p;
            ++p;

            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
            }
            else if (c == '>')
            {
                tag.closed = true;
                tag.selfClosed = previous == '/';
                return tag;
            }

            previous = c;
        }

        tag.endsInsideQuotes = quote != 0;
        return tag;
    }

    // Walks the element tags of a text, past comments, CDATA, declarations and processing instructions:
    // visit (isEndTag, the opening tag (empty for an end tag), the position just past it) for each, until
    // visit returns false.
    template <typename Visit>
    void forEachTag (const juce::String& text, Visit&& visit)
    {
        auto p = text.getCharPointer();

        while (! p.isEmpty())
        {
            if (*p != '<')
            {
                ++p;
                continue;
            }

            if (skipMarkupOtherThanElements (p))
                continue;

            if (startsWith (p, "</"))
            {
                skipPast (p, ">");

                if (! visit (true, OpeningTag {}, p))
                    return;

                continue;
            }

            ++p;
            const auto tag = skipOpeningTag (p);

            if (! visit (false, tag, p))
                return;
        }
    }

    // Just past the root element: past its end tag, or past its start tag when that closes itself;
    // nothing when the text ends first.
    std::optional<juce::String::CharPointerType> findEndOfRootElement (const juce::String& text)
    {
        std::optional<juce::String::CharPointerType> end;
        int depth = 0;

        forEachTag (text, [&] (bool isEndTag, const OpeningTag& tag, juce::String::CharPointerType p)
        {
            if (isEndTag ? (depth > 0 && --depth == 0) : (tag.closed && tag.selfClosed && depth == 0))
                end = p;
            else if (! isEndTag && tag.closed && ! tag.selfClosed)
                ++depth;

            return ! end.has_value() && (isEndTag || tag.closed);
        });

        return end;
    }

    // What may follow the root, as after any XML document: white space and whole comments. A comment
    // ends at its first "--", which must be followed by ">".
    bool holdsOnlyWhiteSpaceAndComments (juce::String::CharPointerType p)
    {
        for (;;)
        {
            p = p.findEndOfWhitespace();

            if (p.isEmpty())
                return true;

            if (! startsWith (p, "<!--"))
                return false;

            p += 4;

            while (! p.isEmpty() && ! startsWith (p, "--"))
                ++p;

            if (! startsWith (p, "-->"))
                return false;

            p += 3;
        }
    }

    // How many continuation bytes a lead byte announces; -1 for a byte that cannot start a character.
    int continuationBytesAfter (juce::uint8 lead) noexcept
    {
        if (lead < 0x80)                    return 0;
        if (lead >= 0xc2 && lead <= 0xdf)   return 1;
        if (lead >= 0xe0 && lead <= 0xef)   return 2;
        if (lead >= 0xf0 && lead <= 0xf4)   return 3;
        return -1;
    }

    bool declaresDtd (const juce::String& text)
    {
        return text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY");
    }

    // The framework's parser loops for ever on a processing instruction inside an element that text
    // follows; none of our documents has one besides the XML declaration at the start.
    bool hasProcessingInstructionAfterDeclaration (const juce::String& text)
    {
        auto body = text.trimStart();

        if (body[0] == 0xfeff)
            body = body.substring (1);

        if (body.startsWith ("<?xml"))
            body = body.fromFirstOccurrenceOf ("?>", false, false);

        return body.contains ("<?");
    }
}

bool isValidUtf8 (const char* data, size_t sizeInBytes) noexcept
{
    for (size_t i = 0; i < sizeInBytes && data[i] != 0;)
    {
        const auto extra = continuationBytesAfter (static_cast<juce::uint8> (data[i]));

        if (extra < 0 || sizeInBytes - i <= static_cast<size_t> (extra))
            return false;

        for (int k = 1; k <= extra; ++k)
            if ((static_cast<juce::uint8> (data[i + static_cast<size_t> (k)]) & 0xc0) != 0x80)
                return false;

        i += static_cast<size_t> (extra) + 1;
    }

    return true;
}

int measureNestingDepth (const juce::String& text)
{
    int depth = 0, deepest = 0;

    forEachTag (text, [&] (bool isEndTag, const OpeningTag& tag, juce::String::CharPointerType p)
    {
        if (isEndTag)
        {
            depth = std::max (0, depth - 1);
            return true;
        }

        if (tag.closed)
            deepest = std::max (deepest, tag.selfClosed ? depth + 1 : ++depth);

        if (p.isEmpty() && ! tag.endsInsideQuotes)
            deepest = std::max (deepest, depth + 1);

        return true;
    });

    return deepest;
}

// The framework's parser takes a text cut short inside the root's start tag as a whole document, and
// ignores whatever follows the root. A document is complete only when its root ends with its end tag (or
// closes itself) and nothing but white space and comments follows.
bool endsWithRootElement (const juce::String& text, const juce::XmlElement& root)
{
    const auto rootEnd = findEndOfRootElement (text);

    if (! rootEnd.has_value() || ! holdsOnlyWhiteSpaceAndComments (*rootEnd))
        return false;

    const auto trimmed = juce::String (text.getCharPointer(), *rootEnd).trimEnd();

    if (! trimmed.endsWithChar ('>'))
        return false;

    const auto endTag = trimmed.fromLastOccurrenceOf ("</", false, false);

    if (trimmed.contains ("</") && endTag.dropLastCharacters (1).trimEnd() == root.getTagName())
        return true;

    return trimmed.endsWith ("/>") && root.getNumChildElements() == 0 && root.getAllSubText().isEmpty()
        && ! trimmed.fromLastOccurrenceOf ("<", false, false).startsWithChar ('/');
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text, Limits limits)
{
    const auto* raw = text.toRawUTF8();

    if (! isValidUtf8 (raw, std::strlen (raw)))
        return {};

    if (text.getNumBytesAsUTF8() > limits.maximumBytes || declaresDtd (text)
        || hasProcessingInstructionAfterDeclaration (text) || measureNestingDepth (text) > limits.maximumDepth)
        return {};

    // A document made from a string has no input source, so nothing outside the text is ever read.
    juce::XmlDocument document (text);
    auto element = document.getDocumentElement();

    if (element == nullptr || ! endsWithRootElement (text, *element))
        return {};

    return element;
}

std::unique_ptr<juce::XmlElement> parseBinary (const void* data, size_t sizeInBytes, Limits limits)
{
    constexpr juce::uint32 magicXmlNumber = 0x21324356;

    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return {};

    const auto declaredLength = static_cast<size_t> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    const auto length = std::min (sizeInBytes - 8, declaredLength);

    if (length == 0 || length > limits.maximumBytes
        || ! isValidUtf8 (static_cast<const char*> (data) + 8, length))
        return {};

    return parse (juce::String::fromUTF8 (static_cast<const char*> (data) + 8, static_cast<int> (length)), limits);
}

void dropBase64Attributes (juce::XmlElement& element)
{
    for (int i = element.getNumAttributes(); --i >= 0;)
    {
        const auto name = element.getAttributeName (i);

        if (name.startsWith ("base64:"))
            element.removeAttribute (name);
    }

    for (auto* child : element.getChildIterator())
        dropBase64Attributes (*child);
}

juce::ValueTree toValueTree (juce::XmlElement& element)
{
    dropBase64Attributes (element);
    return juce::ValueTree::fromXml (element);
}

juce::ValueTree withType (const juce::ValueTree& source, const juce::Identifier& type)
{
    if (source.hasType (type))
        return source;

    juce::ValueTree result (type);
    result.copyPropertiesAndChildrenFrom (source, nullptr);
    return result;
}
}

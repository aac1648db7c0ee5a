/*
 * Turns the saved state's texts into values with checks made before the framework allocates or
 * overflows. decodeBlock checks the count and the characters of a base64 block before decoding it,
 * and decodeBaseline uses it with a cap of one baseline's bytes before reading little-endian
 * floats. encodeBaseline writes the form decodeBaseline reads. readIntAttribute reproduces the
 * framework's integer reading without signed overflow.
 */
#include "state/StateEncoding.h"

#include <bit>
#include <cmath>

namespace StateEncoding
{
namespace
{
    constexpr size_t baselineBytes = numBaselineParameters * sizeof (float);
    // Ten decimal digits reach at most 9,999,999,999, which a 64-bit count holds without overflow.
    constexpr int longestCountDigits = 10;

    // The framework's encoding alphabet: '.', 'A'-'Z', 'a'-'z', '0'-'9', '+'.
    bool isEncodingCharacter (juce::juce_wchar c) noexcept
    {
        return c == '.' || c == '+' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    }
}

bool decodeBlock (const juce::String& text, size_t maximumBytes, juce::MemoryBlock& out)
{
    const auto trimmed = text.trim();
    const auto dot = trimmed.indexOfChar ('.');

    // A dot at 0 means no digits, and -1 means no dot at all.
    if (dot <= 0 || dot > longestCountDigits)
        return false;

    juce::uint64 count = 0;

    for (int i = 0; i < dot; ++i)
    {
        const auto c = trimmed[i];

        if (c < '0' || c > '9')
            return false;

        count = count * 10 + static_cast<juce::uint64> (c - '0');
    }

    if (count > maximumBytes)
        return false;

    const auto groups = trimmed.getCharPointer() + (dot + 1);

    // Each group carries six bits, so count bytes need ceil(count * 8 / 6) groups: 4 bytes give
    // (32 + 5) / 6 = 6.
    if (groups.length() != static_cast<size_t> ((count * 8 + 5) / 6))
        return false;

    for (auto p = groups; ! p.isEmpty(); ++p)
        if (! isEncodingCharacter (*p))
            return false;

    juce::MemoryBlock decoded;

    // The decoder reads the whole trimmed text, count included, and the decoded size must match
    // that count.
    if (! decoded.fromBase64Encoding (trimmed) || decoded.getSize() != count)
        return false;

    out.swapWith (decoded);
    return true;
}

juce::String encodeBaseline (const std::array<float, numBaselineParameters>& values)
{
    juce::MemoryBlock block (baselineBytes, true);

    for (size_t i = 0; i < values.size(); ++i)
    {
        // The bits are kept exactly, including a negative zero, and put in little-endian order on
        // any host.
        const auto bits = juce::ByteOrder::swapIfBigEndian (std::bit_cast<juce::uint32> (values[i]));
        block.copyFrom (&bits, static_cast<int> (i * sizeof (float)), sizeof (bits));
    }

    return block.toBase64Encoding();
}

bool decodeBaseline (const juce::String& text, std::array<float, numBaselineParameters>& values)
{
    juce::MemoryBlock block;

    // The cap makes any longer block fail before decoding.
    if (! decodeBlock (text, baselineBytes, block) || block.getSize() != baselineBytes)
        return false;

    std::array<float, numBaselineParameters> decoded {};

    for (size_t i = 0; i < decoded.size(); ++i)
    {
        const auto bits = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (block.getData(), i * sizeof (float)));
        decoded[i] = std::bit_cast<float> (bits);

        // A single NaN or infinity rejects the whole baseline and leaves values untouched.
        if (! std::isfinite (decoded[i]))
            return false;
    }

    values = decoded;
    return true;
}

int readIntAttribute (const juce::XmlElement& element, juce::StringRef name, int defaultValue) noexcept
{
    if (! element.hasAttribute (name))
        return defaultValue;

    const auto& text = element.getStringAttribute (name);
    auto p = text.getCharPointer().findEndOfWhitespace();
    const auto negative = *p == '-';

    if (negative)
        ++p;

    juce::uint32 magnitude = 0;

    // Reading stops at the first non-digit, so "12abc" gives 12. A present but empty attribute or
    // a leading "+" gives 0, not the default. Long digit runs wrap the magnitude modulo 2^32.
    for (; *p >= '0' && *p <= '9'; ++p)
        magnitude = magnitude * 10u + static_cast<juce::uint32> (*p - '0');

    // Unsigned arithmetic wraps where the framework's signed negation would overflow.
    return static_cast<int> (negative ? 0u - magnitude : magnitude);
}
}

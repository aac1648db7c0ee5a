/*
 * Reads and edits the parameter trees: it finds and builds "PARAM" children, turns stored values
 * into finite numbers within the float range, strips the slot-excluded parts, copies one parameter
 * from the live tree and resets values to their defaults. It also converts trees to and from
 * binary XML blobs. parseStateBlob reads through SafeXml, so blobs are bounded and lose their
 * "base64:" attributes before they become trees. readBaselineValues and
 * dropNonFiniteParameterValues both go through usableParameterValue, so a baseline agrees with
 * what applying the state would set.
 */
#include "state/SlotStateTree.h"

#include "state/SafeXml.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace SlotStateTree
{
bool isParamWithId (const juce::ValueTree& tree, const juce::String& id)
{
    return tree.hasType (paramType) && tree.getProperty (idProperty).toString() == id;
}

juce::ValueTree makeParam (const juce::String& id, float plainValue)
{
    juce::ValueTree param (paramType);
    param.setProperty (idProperty, id, nullptr);
    param.setProperty (valueProperty, plainValue, nullptr);
    return param;
}

namespace
{
    bool isAsciiWhiteSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // The whole text as one number, whatever the locale: ASCII white space may surround it and a plus sign
    // lead it. Trailing characters, a second point, hexadecimal and numbers beyond a double give nothing.
    std::optional<double> parseWholeNumber (const juce::String& text)
    {
        // The view borrows the string's UTF-8 bytes and uses their byte count, so text must stay
        // alive while s is used.
        std::string_view s (text.toRawUTF8(), text.getNumBytesAsUTF8());

        while (! s.empty() && isAsciiWhiteSpace (s.front()))
            s.remove_prefix (1);

        while (! s.empty() && isAsciiWhiteSpace (s.back()))
            s.remove_suffix (1);

        // from_chars takes no leading plus, so a lone one is dropped here; "+-1" and "++1" keep
        // theirs and then fail, and " +2.5 " becomes "2.5", giving 2.5.
        if (s.size() > 1 && s[0] == '+' && s[1] != '-' && s[1] != '+')
            s.remove_prefix (1);

        double number = 0.0;
        // This read ignores the locale. Out-of-range text fails with an error. "inf" and "nan" do
        // parse, and usableParameterValue then rejects them as not finite.
        const auto [end, error] = std::from_chars (s.data(), s.data() + s.size(), number);

        if (error != std::errc() || end != s.data() + s.size())
            return std::nullopt;

        return number;
    }
}

std::optional<double> usableParameterValue (const juce::var& value)
{
    constexpr auto largestFloat = static_cast<double> (std::numeric_limits<float>::max());
    const auto number = value.isString() ? parseWholeNumber (value.toString())
                                         : std::optional<double> (static_cast<double> (value));

    if (! number.has_value() || ! std::isfinite (*number))
        return std::nullopt;

    // For example, 1e40 becomes about 3.4e38, and -1e40 its negative.
    return juce::jlimit (-largestFloat, largestFloat, *number);
}

void dropNonFiniteParameterValues (juce::ValueTree& state)
{
    // This visits direct children only. Each child is a handle onto the tree, so edits land in
    // state.
    for (auto child : state)
    {
        if (! child.hasType (paramType) || ! child.hasProperty (valueProperty))
            continue;

        const auto& value = child.getProperty (valueProperty);

        // A value is rewritten only when clamping changed it, so values that are already usable
        // keep their stored form.
        if (const auto usable = usableParameterValue (value); ! usable.has_value())
            child.removeProperty (valueProperty, nullptr);
        else if (*usable != static_cast<double> (value))
            child.setProperty (valueProperty, *usable, nullptr);
    }
}

void removeParamsById (juce::ValueTree& tree, const juce::String& id)
{
    // Counting down keeps unvisited indices valid as children are removed, so duplicate ids all
    // go.
    for (int i = tree.getNumChildren(); --i >= 0;)
        if (isParamWithId (tree.getChild (i), id))
            tree.removeChild (i, nullptr);
}

// Works on the tree's own properties and direct children; nothing deeper is touched.
void stripSlotExcludedState (juce::ValueTree& tree)
{
    tree.removeProperty (isStateAProperty, nullptr);
    tree.removeProperty (presetNameProperty, nullptr);
    removeParamsById (tree, ParameterIds::bypassOn);
}

bool carryOverParam (const juce::ValueTree& live, juce::ValueTree& target, const juce::String& id)
{
    // Every existing entry is removed first, so on false the target holds none for this id.
    removeParamsById (target, id);

    for (const auto& child : live)
    {
        if (isParamWithId (child, id))
        {
            // A deep copy, so the live tree keeps its own child; only the first match is copied.
            target.appendChild (child.createCopy(), nullptr);
            return true;
        }
    }

    return false;
}

void resetParamsToDefaults (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& parameters)
{
    for (auto child : tree)
    {
        if (child.hasType (paramType))
        {
            if (auto* parameter = parameters.getParameter (child.getProperty (idProperty).toString()))
            {
                const auto& range = parameter->getNormalisableRange();
                // The default is held to 0..1 before conversion, and stepped ranges are then
                // snapped to a legal plain value.
                const auto normalisedDefault = juce::jlimit (0.0f, 1.0f, parameter->getDefaultValue());
                const auto plain = range.snapToLegalValue (range.convertFrom0to1 (normalisedDefault));
                child.setProperty (valueProperty, static_cast<double> (plain), nullptr);
            }
        }

        // The walk recurses into every child, so "PARAM" nodes at any depth are reset.
        resetParamsToDefaults (child, parameters);
    }
}

bool writeStateBlob (const juce::ValueTree& tree, juce::MemoryBlock& blob)
{
    // Clearing first means a tree with no XML leaves an empty blob and returns false.
    blob.reset();

    if (const auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, blob);

    return ! blob.isEmpty();
}

juce::ValueTree parseStateBlob (const juce::MemoryBlock& blob, const juce::Identifier& type)
{
    if (blob.isEmpty())
        return {};

    auto xml = SafeXml::parseBinary (blob.getData(), blob.getSize(), SafeXml::hostStateLimits);

    if (xml == nullptr)
        return {};

    auto tree = SafeXml::toValueTree (*xml);
    // A parsed tree of another type gives an invalid tree rather than a wrong state.
    return tree.hasType (type) ? tree : juce::ValueTree();
}

void readBaselineValues (const juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters,
                         std::array<float, numBaselineParameters>& values)
{
    for (size_t i = 0; i < values.size(); ++i)
    {
        auto* parameter = parameters.getParameter (baselineParameterIds[i]);
        // Only the first child with this id is found. If it is not a "PARAM", the entry is skipped
        // even when a later child would match.
        const auto param = state.getChildWithProperty (idProperty, juce::String (baselineParameterIds[i]));

        // Skipped entries keep whatever values the caller put there.
        if (parameter == nullptr || ! param.hasType (paramType) || ! param.hasProperty (valueProperty))
            continue;

        // As an applied state treats them: values that are not finite are skipped, huge ones clamped.
        if (const auto plain = usableParameterValue (param.getProperty (valueProperty)))
            values[i] = parameter->convertTo0to1 (static_cast<float> (*plain));
    }
}
}

/*
 * Helpers for the ValueTree state kept in each slot. They strip the A/B flag, preset name and
 * bypass from a state, and copy one parameter from a live tree into a target. They can also reset
 * every parameter child to its default, throughout the tree. States round-trip through binary XML
 * blobs, and a parsed blob is returned only when its root has the expected type.
 * readBaselineValues turns a state's stored plain values into normalised values for the baseline
 * parameters.
 */
#include "SlotStateTree.h"

#include "SafeXml.h"

#include <cmath>

namespace SlotStateTree
{
namespace
{
    const juce::Identifier isStateAProperty ("isStateA");
    const juce::Identifier presetNameProperty ("presetName");

    bool isParamWithId (const juce::ValueTree& child, const juce::String& id)
    {
        return child.hasType (paramType) && child.getProperty (idProperty).toString() == id;
    }
}

void removeParamsById (juce::ValueTree& tree, const juce::String& id)
{
    // The loop runs backwards so removals do not skip children.
    for (int i = tree.getNumChildren(); --i >= 0;)
        if (isParamWithId (tree.getChild (i), id))
            tree.removeChild (i, nullptr);
}

void stripSlotExcludedState (juce::ValueTree& tree)
{
    tree.removeProperty (isStateAProperty, nullptr);
    tree.removeProperty (presetNameProperty, nullptr);
    removeParamsById (tree, ParameterIds::bypassOn);
}

bool carryOverParam (const juce::ValueTree& live, juce::ValueTree& target, const juce::String& id)
{
    // The target loses every copy of the id even when the live tree has none, and the function
    // then returns false. Only the first match in the live tree is copied.
    removeParamsById (target, id);

    for (const auto& child : live)
    {
        if (isParamWithId (child, id))
        {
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
                // The normalised default is clamped to 0 to 1, converted to a plain value and
                // snapped to the range. For example, a default of 1.2 becomes 1, which becomes the
                // range's top.
                const auto normalisedDefault = juce::jlimit (0.0f, 1.0f, parameter->getDefaultValue());
                const auto plain = range.snapToLegalValue (range.convertFrom0to1 (normalisedDefault));
                child.setProperty (valueProperty, static_cast<double> (plain), nullptr);
            }
        }

        // This recurses into every child, parameter or not, so nested parameter children are reset
        // too.
        resetParamsToDefaults (child, parameters);
    }
}

bool writeStateBlob (const juce::ValueTree& tree, juce::MemoryBlock& blob)
{
    blob.reset();

    if (const auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, blob);

    return ! blob.isEmpty();
}

juce::ValueTree parseStateBlob (const juce::MemoryBlock& blob, const juce::Identifier& type)
{
    // The result is an invalid tree on an empty blob, on a parse failure, or when the root type
    // differs.
    if (blob.isEmpty())
        return {};

    auto xml = SafeXml::parseBinary (blob.getData(), blob.getSize(), SafeXml::hostStateLimits);

    if (xml == nullptr)
        return {};

    auto tree = SafeXml::toValueTree (*xml);
    return tree.hasType (type) ? tree : juce::ValueTree();
}

void readBaselineValues (const juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters,
                         std::array<float, numBaselineParameters>& values)
{
    for (size_t i = 0; i < values.size(); ++i)
    {
        auto* parameter = parameters.getParameter (baselineParameterIds[i]);
        const auto param = state.getChildWithProperty (idProperty, juce::String (baselineParameterIds[i]));

        // Skipped entries leave the caller's value in values[i] unchanged.
        if (parameter == nullptr || ! param.hasType (paramType) || ! param.hasProperty (valueProperty))
            continue;

        // A stored value such as 1e300 is clamped to the float maximum before conversion, instead
        // of overflowing to infinity.
        constexpr auto largestFloat = static_cast<double> (std::numeric_limits<float>::max());
        const auto plain = static_cast<double> (param.getProperty (valueProperty));

        // As an applied state treats them: values that are not finite are skipped, huge ones clamped.
        if (std::isfinite (plain))
            values[i] = parameter->convertTo0to1 (static_cast<float> (juce::jlimit (-largestFloat, largestFloat, plain)));
    }
}
}

#pragma once

#include "plugin/ParameterIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

#include <optional>

// The parameter-state trees that the A/B slots keep, the saved state carries and preset files hold: a
// "PivraParams" root with one "PARAM" child (attributes "id" and "value") per parameter. A slot blob is the
// framework's binary XML of such a tree without the slot-excluded parts (the root's "isStateA" and
// "presetName", and the shared "bypassOn" PARAM).
namespace SlotStateTree
{
    // The parameter tree's type, which every slot blob and applied state must have.
    inline const juce::Identifier parameterStateType { "PivraParams" };
    inline const juce::Identifier paramType { "PARAM" };
    inline const juce::Identifier idProperty { "id" };
    inline const juce::Identifier valueProperty { "value" };
    inline const juce::Identifier isStateAProperty { "isStateA" };
    inline const juce::Identifier presetNameProperty { "presetName" };

    // Whether the tree is a "PARAM" whose "id" is exactly this id.
    bool isParamWithId (const juce::ValueTree& tree, const juce::String& id);

    // A new "PARAM" holding the plain value of the parameter with this id.
    juce::ValueTree makeParam (const juce::String& id, float plainValue);

    // A stored "value" as a parameter can take it: nothing when it is not a finite number (a text counts
    // only when it is one number as a whole); a finite value beyond the float range held at the largest
    // float of its sign, which the parameter then clamps.
    std::optional<double> usableParameterValue (const juce::var& value);

    // Removes the "value" of every "PARAM" child whose value is not a finite number, so that its
    // parameter takes its default instead of passing NaN, infinity or whatever the framework makes of a
    // stray text to the chain, and holds values beyond the float range at the largest float of their sign.
    void dropNonFiniteParameterValues (juce::ValueTree& state);

    // Removes every direct "PARAM" child whose "id" is exactly this id.
    void removeParamsById (juce::ValueTree& tree, const juce::String& id);

    void stripSlotExcludedState (juce::ValueTree& tree);

    // Replaces the target's "PARAM" for this id by a copy of the live tree's; false when the live tree has none.
    bool carryOverParam (const juce::ValueTree& live, juce::ValueTree& target, const juce::String& id);

    // Sets every "PARAM" at any depth that names a parameter of the tree to that parameter's default.
    void resetParamsToDefaults (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& parameters);

    // The tree's XML in the framework's binary form; false (and an empty blob) when there is none.
    bool writeStateBlob (const juce::ValueTree& tree, juce::MemoryBlock& blob);

    // A blob back as a state of the given type, parsed within the bounds for outside input and without
    // "base64:" attributes; an invalid tree when the blob is empty, not binary XML or of another type.
    juce::ValueTree parseStateBlob (const juce::MemoryBlock& blob, const juce::Identifier& type);

    // The normalised values that applying the state would give the baseline parameters: an entry is
    // written only where the state has a finite value for a parameter that the tree holds.
    void readBaselineValues (const juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters,
                             std::array<float, numBaselineParameters>& values);
}

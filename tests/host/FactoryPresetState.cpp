#include "FactoryPresetState.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace FactoryPresetState
{
namespace
{
    constexpr const char* extension = ".qel";
    constexpr juce::int64 largestPresetFile = 1 << 20;
}

juce::File installedFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
               .getChildFile ("Kobrix").getChildFile ("Pivra").getChildFile ("Presets").getChildFile ("Factory");
}

juce::File fileFor (const juce::String& presetName)
{
    auto name = presetName.trim();

    if (name.startsWithIgnoreCase ("Factory/"))
        name = name.fromFirstOccurrenceOf ("/", false, false);

    if (name.endsWithIgnoreCase (extension))
        name = name.dropLastCharacters (4);

    if (name.isEmpty() || name.containsAnyOf ("/\\:") || name.contains (".."))
        return {};

    return installedFolder().getChildFile (name + extension);
}

juce::StringArray installedNames()
{
    juce::StringArray names;

    for (const auto& file : installedFolder().findChildFiles (juce::File::findFiles, false, juce::String ("*") + extension))
        names.add (file.getFileNameWithoutExtension());

    names.sort (true);
    return names;
}

juce::MemoryBlock readAsComponentState (const juce::File& presetFile, juce::String& error)
{
    if (! presetFile.existsAsFile() || presetFile.getSize() > largestPresetFile)
    {
        error = "no preset file at " + presetFile.getFullPathName();
        return {};
    }

    // Parsed from text, so that the document cannot pull in other files.
    const auto document = juce::parseXML (presetFile.loadFileAsString());

    if (document == nullptr || ! document->hasTagName ("PivraParams"))
    {
        error = presetFile.getFullPathName() + " holds no parameter state";
        return {};
    }

    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (*document, state);
    return state;
}
}

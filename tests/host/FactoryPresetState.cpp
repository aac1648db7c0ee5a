/*
 * Finds the installed factory presets and turns one preset file into the binary state a plug-in
 * instance accepts. fileFor reduces a name typed in any of three forms to a file inside the
 * installed folder. Both readers go through readParameterState, which loads the file and checks
 * its root element. readAsComponentState passes that document on unchanged.
 * readAsNamedComponentState strips it down to a slot and wraps it in a project element that names
 * the preset.
 */
#include "FactoryPresetState.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace FactoryPresetState
{
namespace
{
    constexpr const char* extension = ".qel";
    // One MiB: larger files are refused before their text is loaded.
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

    // "Factory/Drum Bus.qel" loses its prefix here and its extension below, leaving "Drum Bus".
    if (name.startsWithIgnoreCase ("Factory/"))
        name = name.fromFirstOccurrenceOf ("/", false, false);

    if (name.endsWithIgnoreCase (extension))
        name = name.dropLastCharacters (4);

    // Separators and ".." are rejected so the result cannot point outside the installed folder.
    // Rejected names give an empty File.
    if (name.isEmpty() || name.containsAnyOf ("/\\:") || name.contains (".."))
        return {};

    return installedFolder().getChildFile (name + extension);
}

juce::StringArray installedNames()
{
    juce::StringArray names;

    // Only the folder's own files are listed, not its subfolders, and the names are sorted
    // ignoring case.
    for (const auto& file : installedFolder().findChildFiles (juce::File::findFiles, false, juce::String ("*") + extension))
        names.add (file.getFileNameWithoutExtension());

    names.sort (true);
    return names;
}

namespace
{
    std::unique_ptr<juce::XmlElement> readParameterState (const juce::File& presetFile, juce::String& error)
    {
        // A missing file and an oversized one are reported with the same message.
        if (! presetFile.existsAsFile() || presetFile.getSize() > largestPresetFile)
        {
            error = "no preset file at " + presetFile.getFullPathName();
            return {};
        }

        // Parsed from text, so that the document cannot pull in other files.
        auto document = juce::parseXML (presetFile.loadFileAsString());

        // Well-formed XML with any other root element is refused as well.
        if (document == nullptr || ! document->hasTagName ("PivraParams"))
        {
            error = presetFile.getFullPathName() + " holds no parameter state";
            return {};
        }

        return document;
    }
}

juce::MemoryBlock readAsComponentState (const juce::File& presetFile, juce::String& error)
{
    const auto document = readParameterState (presetFile, error);

    if (document == nullptr)
        return {};

    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (*document, state);
    return state;
}

juce::MemoryBlock readAsNamedComponentState (const juce::File& presetFile, juce::String& error)
{
    const auto slot = readParameterState (presetFile, error);

    if (slot == nullptr)
        return {};

    // A slot holds the parameters without the bypass, which the instance shares between its slots, and
    // without any name of the document's own.
    slot->removeAttribute ("presetName");
    // The preset name itself comes from the file name below, not from the document.
    slot->removeAttribute ("isStateA");

    for (auto* param = slot->getFirstChildElement(); param != nullptr;)
    {
        // The next sibling is read before the current element can be removed and deleted.
        auto* next = param->getNextElement();

        if (param->hasTagName ("PARAM") && param->getStringAttribute ("id") == "bypassOn")
            slot->removeChildElement (param, true);

        param = next;
    }

    juce::MemoryBlock slotBlob;
    juce::AudioProcessor::copyXmlToBinary (*slot, slotBlob);

    // Without a saved baseline or change mark, the instance takes the loaded values as the slot's baseline,
    // unchanged, as a load does.
    juce::XmlElement project ("PivraState");
    project.setAttribute ("isStateA", 1);
    project.setAttribute ("uiShortcutsEnabled", 1);
    project.setAttribute ("globalBypassOn", 0);
    // A file "Drum Bus.qel" is named "Factory/Drum Bus", matching the form fileFor accepts.
    project.setAttribute ("presetAPath", "Factory/" + presetFile.getFileNameWithoutExtension());
    // The slot's binary blob is nested as base64 text inside the project document.
    project.createNewChildElement ("STATE_A")->addTextElement (slotBlob.toBase64Encoding());

    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (project, state);
    return state;
}
}

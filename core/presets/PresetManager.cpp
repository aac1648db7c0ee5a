/*
 * Keeps one processor's presets on disk: the constructor builds the Presets, Factory and User
 * folders under the application-data folder, then copies the embedded factory presets into Factory
 * once per process. Names are turned into files by resolvePresetFile (lookup) or
 * resolveListedPresetFile (exact), and every branch checks that the file stays inside the preset
 * root. A load runs readPresetState, which parses, cleans and completes the XML before
 * loadPresetFile hands it to replaceState. A save runs makeUserPresetTarget, then
 * saveUserPresetTo, writePresetFileAtomically and writeBytesAtomically. Deleting checks both the
 * path as given and the real path behind any links.
 */
#include "presets/PresetManager.h"

#include "plugin/ParameterIds.h"
#include "presets/PresetNameRules.h"
#include "state/SafeXml.h"
#include "state/SlotStateTree.h"

#include <EmbeddedResourceFileName.h>

#include <filesystem>
#include <system_error>

namespace
{
    // Shared by every PresetManager in the process. The first installFactoryPresets call swaps it
    // from 0 to 1 before it does any work, so an installation that stops early is never retried in
    // this process.
    std::atomic<juce::uint8> factoryPresetsInstalled { 0 };

    // Stream buffer sizes handed to writeBytesAtomically: the first for factory installs, the
    // second for user saves.
    constexpr size_t factoryWriteBufferSize = 8192;
    constexpr size_t userWriteBufferSize = 32768;

    // The empty File is skipped so that no folder is made for it. The result of createDirectory is
    // ignored, so the path comes back even when creation failed, and isActive depends only on the
    // path.
    juce::File createFolder (const juce::File& folder)
    {
        if (folder != juce::File())
            folder.createDirectory();

        return folder;
    }

    // Example: " User\My Preset.qel " is trimmed and gets '/' for '\', giving "User/My
    // Preset.qel". The four characters of the extension are dropped, giving "User/My Preset". Only
    // one extension is dropped, so "a.qel.qel" becomes "a.qel". Leading slashes are removed and
    // doubled ones collapsed: "//a//b" becomes "a/b".
    juce::String normalisePresetName (const juce::String& presetName)
    {
        auto n = presetName.trim().replaceCharacter ('\\', '/');

        if (n.endsWithIgnoreCase (PresetNameRules::extension))
            n = n.dropLastCharacters (4).trim();

        while (n.startsWithChar ('/'))
            n = n.substring (1);

        while (n.contains ("//"))
            n = n.replace ("//", "/");

        return n;
    }

    // Example without a recorded file name: the resource "My_Preset_qel" is cut before its last
    // "_qel" (ignoring case) to "My_Preset", gets spaces for underscores and ends as "My
    // Preset.qel".
    juce::String factoryFileNameFor (const char* resourceName)
    {
        if (auto* original = EmbeddedResources::getNamedResourceFileName (resourceName))
        {
            // Both separators count. When there is no separator, fromLastOccurrenceOf returns the
            // whole string.
            const auto finalComponent = juce::String::fromUTF8 (original).replaceCharacter ('/', '\\')
                                                                          .fromLastOccurrenceOf ("\\", false, false);

            if (finalComponent.endsWithIgnoreCase (PresetNameRules::extension))
                return finalComponent;
        }

        return juce::String (resourceName).upToLastOccurrenceOf ("_qel", false, true)
                                           .replaceCharacter ('_', ' ').trim() + PresetNameRules::extension;
    }

    // Folder by folder, so that a name beginning with "~" stays a child on every platform instead of
    // becoming a path in the home folder.
    juce::File literalChildOf (juce::File folder, const juce::StringArray& components)
    {
        for (const auto& component : components)
            folder = folder.getChildFile ("./" + component);

        return folder;
    }

    // The UTF-8 bytes go in as a u8string, so std::filesystem reads them as UTF-8 and not in the
    // system's narrow encoding, which would garble non-ASCII names on Windows.
    std::filesystem::path nativePathOf (const juce::File& file)
    {
        const auto* utf8 = file.getFullPathName().toRawUTF8();
        return std::filesystem::path (std::u8string (reinterpret_cast<const char8_t*> (utf8)));
    }

    // The path with every link resolved; empty when it cannot be resolved (it does not exist, or a link
    // goes nowhere).
    std::filesystem::path realPathOf (const juce::File& file)
    {
        std::error_code error;
        // The error_code overload reports a missing file or a broken link through error instead of
        // throwing.
        auto real = std::filesystem::canonical (nativePathOf (file), error);
        return error ? std::filesystem::path() : real;
    }

    // Strictly inside: a path equal to the folder gives "." and is false. Example: "/r/User/a.qel"
    // against "/r" gives "User/a.qel", which is true; "/x/a.qel" gives "../x/a.qel", which is
    // false. The check is purely lexical, so both paths must already be resolved.
    bool isRealPathInside (const std::filesystem::path& path, const std::filesystem::path& folder)
    {
        if (path.empty() || folder.empty())
            return false;

        const auto relative = path.lexically_relative (folder);
        return ! relative.empty() && relative != "." && *relative.begin() != "..";
    }

    enum class WriteOutcome { written, couldNotOpen, writeFailed, replaceFailed };

    // Writes the bytes to a temporary sibling and replaces the target with it only when all of them
    // reached the disk: a full disk can take part of a buffered write without the stream noticing, so
    // the temporary file's size is checked after the flush as well.
    WriteOutcome writeBytesAtomically (const juce::File& target, const void* data, size_t size,
                                       size_t bufferSize, bool hiddenTemporary)
    {
        // juce::TemporaryFile deletes its file when it is destroyed unless the file was moved, so
        // every early return leaves no temporary file behind.
        juce::TemporaryFile temporary (target, makeTemporarySiblingFor (target, hiddenTemporary));
        const auto expectedSize = static_cast<juce::int64> (size);

        {
            // The inner scope closes the stream before the size is read from disk and before the
            // file is moved over the target.
            juce::FileOutputStream out (temporary.getFile(), bufferSize);

            if (out.failedToOpen())
                return WriteOutcome::couldNotOpen;

            if (! out.write (data, size))
                return WriteOutcome::writeFailed;

            out.flush();

            // getPosition counts the bytes the stream accepted. A short count means the write was
            // not complete.
            if (out.getStatus().failed() || out.getPosition() != expectedSize)
                return WriteOutcome::writeFailed;
        }

        // This reads the size on disk after the stream has closed, which catches bytes that the
        // flush did not get out.
        if (temporary.getFile().getSize() != expectedSize)
            return WriteOutcome::writeFailed;

        return temporary.overwriteTargetFileWithTemporary() ? WriteOutcome::written : WriteOutcome::replaceFailed;
    }
}

bool isNonEmptyFile (const juce::File& file)
{
    return file != juce::File() && file.existsAsFile() && file.getSize() > 0;
}

// Example: with hidden set, the target "Default.qel" gets the stem ".Default_temp" followed by
// random hex and the extension ".tmp". getNonexistentChildFile adds a number when that name is
// already taken.
juce::File makeTemporarySiblingFor (const juce::File& target, bool hidden)
{
    const auto stem = (hidden ? "." : "") + target.getFileNameWithoutExtension() + "_temp"
                    + juce::String::toHexString (juce::Random::getSystemRandom().nextInt());
    return target.getParentDirectory().getNonexistentChildFile (stem, ".tmp", false);
}

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& tree, const juce::String& productName)
    : PresetManager (tree, productName, juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory))
{
}

// presetRoot is set even when its folders could not be created, so the store still counts as
// active. installFactoryPresets needs factoryFolder to be assigned first.
PresetManager::PresetManager (juce::AudioProcessorValueTreeState& tree, const juce::String& productName,
                              const juce::File& applicationDataFolder)
    : parameterTree (&tree)
{
    // Without an application-data folder the store stays inactive rather than writing at the filesystem root.
    if (applicationDataFolder == juce::File() || productName.isEmpty())
        return;

    presetRoot = createFolder (applicationDataFolder.getChildFile ("Kobrix").getChildFile (productName).getChildFile ("Presets"));
    factoryFolder = createFolder (presetRoot.getChildFile ("Factory"));
    userFolder = createFolder (presetRoot.getChildFile ("User"));

    installFactoryPresets();
}

// True once any instance has claimed the installation, even when copying then failed.
bool PresetManager::haveFactoryPresetsBeenInstalled() noexcept
{
    return factoryPresetsInstalled.load() != 0;
}

// This is a check on the path only; links are not followed. The root itself is not its own child,
// so it gives false.
bool PresetManager::isInsidePresetRoot (const juce::File& file) const
{
    return isActive() && file.isAChildOf (presetRoot);
}

// The walk is recursive over the whole root, Factory and User included, and follows links but not
// cycles. Example: root/User/My Preset.qel becomes "User/My Preset". The list is sorted ignoring
// case.
juce::StringArray PresetManager::listPresets() const
{
    juce::StringArray names;

    if (! isActive())
        return names;

    for (const auto& file : presetRoot.findChildFiles (juce::File::findFiles, true, "*.qel",
                                                       juce::File::FollowSymlinks::noCycles))
    {
        const auto relative = file.getRelativePathFrom (presetRoot).replaceCharacter ('\\', '/');
        const auto name = relative.upToLastOccurrenceOf (PresetNameRules::extension, false, false);

        if (name.isNotEmpty())
            names.add (name);
    }

    names.sort (true);
    return names;
}

// ".." is rejected anywhere in the name, even inside "a..b", and so is ':'. A bare name such as
// "Live" gives User/Live.qel when that file exists, otherwise root/Live.qel, whether or not that
// file exists. A name with '/' such as "Factory/Default" always goes to the root.
juce::File PresetManager::resolvePresetFile (const juce::String& presetName) const
{
    const auto n = normalisePresetName (presetName);

    if (! isActive() || n.isEmpty() || n.contains ("..") || n.containsChar (':'))
        return {};

    // Every branch checks containment: on this platform a name beginning with "~" would otherwise
    // be taken as an absolute path.
    const auto inRoot = [this] (const juce::File& f) { return isInsidePresetRoot (f) ? f : juce::File(); };
    const auto fileName = n + PresetNameRules::extension;

    if (! n.containsChar ('/'))
    {
        const auto inUserFolder = userFolder.getChildFile (fileName);

        // The same check as inRoot, for the "~" case, but against User.
        if (inUserFolder.isAChildOf (userFolder) && inUserFolder.existsAsFile())
            return inUserFolder;
    }

    return inRoot (presetRoot.getChildFile (fileName));
}

juce::File PresetManager::resolveListedPresetFile (const juce::String& listedName) const
{
    // Listed names use only '/'. A backslash or ':' could never come from listPresets.
    if (! isActive() || listedName.isEmpty() || listedName.containsChar (':') || listedName.containsChar ('\\'))
        return {};

    // Tokenising keeps empty pieces, so a leading, trailing or doubled '/' gives an empty
    // component, and the loop below rejects it.
    auto components = juce::StringArray::fromTokens (listedName, "/", {});

    for (const auto& component : components)
        if (component.isEmpty() || component == "." || component == "..")
            return {};

    // Only the last component gets the extension. There is at least one component, because the
    // name is not empty.
    components.set (components.size() - 1, components[components.size() - 1] + PresetNameRules::extension);

    const auto file = literalChildOf (presetRoot, components);
    return isInsidePresetRoot (file) ? file : juce::File();
}

// The match is case-sensitive. Each call walks the whole preset tree through listPresets.
juce::File PresetManager::findPresetFile (const juce::String& presetName) const
{
    if (listPresets().contains (presetName))
        return resolveListedPresetFile (presetName);

    return resolvePresetFile (presetName);
}

// A file whose name holds no ".qel" gets its whole relative path, because upToLastOccurrenceOf
// returns the full string when it finds nothing.
juce::String PresetManager::getPresetNameOf (const juce::File& file) const
{
    if (! isInsidePresetRoot (file))
        return {};

    const auto relative = file.getRelativePathFrom (presetRoot).replaceCharacter ('\\', '/');
    return relative.upToLastOccurrenceOf (PresetNameRules::extension, false, false);
}

// A depth-first search over children at any depth, unlike keepMissingParametersAsTheyAre, which
// looks only at direct children.
bool PresetManager::findParamById (const juce::ValueTree& tree, const juce::String& id)
{
    for (const auto& child : tree)
    {
        if (SlotStateTree::isParamWithId (child, id))
            return true;

        if (findParamById (child, id))
            return true;
    }

    return false;
}

// A missing parameter is added at its default in real units, converted from the normalised
// default. An id that the processor does not know adds nothing.
void PresetManager::ensureParamPresent (juce::ValueTree& tree, const juce::String& id) const
{
    if (findParamById (tree, id))
        return;

    if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameterTree->getParameter (id)))
    {
        tree.appendChild (SlotStateTree::makeParam (id, parameter->convertFrom0to1 (parameter->getDefaultValue())), nullptr);
    }
}

// The value appended is the parameter's live raw value, so replaceState leaves it unchanged.
void PresetManager::keepMissingParametersAsTheyAre (juce::ValueTree& tree) const
{
    // The framework resets a parameter that has no "PARAM" child of the root to its default;
    // a preset that does not mention a parameter leaves it where it is.
    for (auto* parameter : parameterTree->processor.getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr)
            continue;

        const auto& id = ranged->getParameterID();
        const auto mentioned = std::any_of (tree.begin(), tree.end(), [&id] (const juce::ValueTree& child)
        {
            return SlotStateTree::isParamWithId (child, id);
        });

        if (mentioned)
            continue;

        tree.appendChild (SlotStateTree::makeParam (id, parameterTree->getRawParameterValue (id)->load()), nullptr);
    }
}

// Order matters. The bypass is removed before the fill-in step, so it comes back with its live
// value. The filters are added at their defaults before the fill-in, which would otherwise give
// them live values. The size limit is checked before the whole file is loaded into memory.
juce::ValueTree PresetManager::readPresetState (const juce::File& file) const
{
    if (! isNonEmptyFile (file) || file.getSize() > static_cast<juce::int64> (SafeXml::presetFileLimits.maximumBytes))
        return {};

    auto xml = SafeXml::parse (file.loadFileAsString(), SafeXml::presetFileLimits);

    if (xml == nullptr)
        return {};

    auto tree = SafeXml::toValueTree (*xml);

    if (! tree.isValid())
        return {};

    // A root of another name still loads, but the parameter tree keeps its own type.
    tree = SafeXml::withType (tree, parameterTree->state.getType());
    // This property is also removed on save, so a preset neither carries it nor sets it on load.
    tree.removeProperty (SlotStateTree::isStateAProperty, nullptr);
    SlotStateTree::dropNonFiniteParameterValues (tree);

    // The bypass belongs to the instance, not to the preset: dropped here, it keeps its live value below,
    // so a load never flips it (and the host is not told of a flip and its undoing).
    SlotStateTree::removeParamsById (tree, ParameterIds::bypassOn);

    ensureParamPresent (tree, ParameterIds::inputHpf);
    ensureParamPresent (tree, ParameterIds::inputLpf);
    keepMissingParametersAsTheyAre (tree);
    return tree;
}

// The live state is touched only when a valid tree came back.
bool PresetManager::loadPresetFile (const juce::File& file)
{
    const auto tree = readPresetState (file);

    if (! tree.isValid())
        return false;

    parameterTree->replaceState (tree);
    return true;
}

// Every embedded resource whose name ends in "_qel" and holds data is written into Factory. An
// existing copy is replaced on each installation. A name that would land outside Factory is
// skipped, and so is a folder that cannot be created or written to.
void PresetManager::installFactoryPresets()
{
    juce::uint8 expected = 0;

    if (! factoryPresetsInstalled.compare_exchange_strong (expected, 1))
        return;

    if (! factoryFolder.isDirectory() && ! factoryFolder.createDirectory().wasOk())
        return;

    for (int i = 0; i < EmbeddedResources::namedResourceListSize; ++i)
    {
        const auto* resourceName = EmbeddedResources::namedResourceList[i];
        int size = 0;
        const auto* data = EmbeddedResources::getNamedResource (resourceName, size);

        if (! juce::String (resourceName).endsWithIgnoreCase ("_qel") || data == nullptr || size <= 0)
            continue;

        const auto target = factoryFolder.getChildFile (factoryFileNameFor (resourceName));
        const auto parent = target.getParentDirectory();

        // The file name comes from embedded data and may begin with "~", so the containment check
        // guards getChildFile.
        if (! target.isAChildOf (factoryFolder) || (! parent.isDirectory() && ! parent.createDirectory().wasOk()))
            continue;

        // An existing file must be writable; for a new file, its folder must be writable.
        if (! (target.existsAsFile() ? target : parent).hasWriteAccess())
            continue;

        // A failed write leaves the previous copy (or none) and is not reported.
        writeBytesAtomically (target, data, static_cast<size_t> (size), factoryWriteBufferSize, true);
    }
}

// An empty target is refused as a folder error before anything is created.
PresetSaveResult ensurePresetParentDirectory (const juce::File& target)
{
    const auto parent = target.getParentDirectory();

    if (target == juce::File() || (! parent.isDirectory() && ! parent.createDirectory().wasOk()))
        return PresetSaveResult::fail (PresetSaveError::presetFolderError, "Failed to create preset parent directory.");

    if (! (target.existsAsFile() ? target : parent).hasWriteAccess())
        return PresetSaveResult::fail (PresetSaveError::noWriteAccess, "Write access denied for preset target.");

    return PresetSaveResult::ok();
}

// Any location is accepted here. saveUserPresetTo restricts the target to User before it calls
// this.
PresetSaveResult PresetManager::writePresetFileAtomically (const juce::File& target)
{
    if (auto r = ensurePresetParentDirectory (target); ! r.wasOk())
        return r;

    // Replacing would delete an empty folder of that name; a folder is never overwritten by a preset.
    if (target.isDirectory())
        return PresetSaveResult::fail (PresetSaveError::commitError, "Failed to replace preset target with temporary file.");

    // copyState gives a copy, so removing the property does not touch the live state.
    auto state = parameterTree->copyState();
    state.removeProperty (SlotStateTree::isStateAProperty, nullptr);

    const auto xml = state.createXml();

    if (xml == nullptr)
        return PresetSaveResult::fail (PresetSaveError::serialiseError, "Could not serialise preset state.");

    // Written to memory first, so that every byte that reaches the file can be counted.
    juce::MemoryOutputStream text;
    xml->writeTo (text);

    // Each failed write outcome maps to its own error; only written goes on to the final check.
    switch (writeBytesAtomically (target, text.getData(), text.getDataSize(), userWriteBufferSize, false))
    {
        case WriteOutcome::couldNotOpen:
            return PresetSaveResult::fail (PresetSaveError::temporaryFileError, "Failed to open temporary preset file.");

        case WriteOutcome::writeFailed:
            return PresetSaveResult::fail (PresetSaveError::writeError, "Failed while writing temporary preset file.");

        case WriteOutcome::replaceFailed:
            return PresetSaveResult::fail (PresetSaveError::commitError, "Failed to replace preset target with temporary file.");

        case WriteOutcome::written:
            break;
    }

    if (! isNonEmptyFile (target))
        return PresetSaveResult::fail (PresetSaveError::commitError, "Preset file missing after commit.");

    return PresetSaveResult::ok();
}

// The file must sit directly in User. "User/Sub/x.qel" has User/Sub as its folder and fails with
// invalidName. An inactive store reports a folder error.
PresetSaveResult PresetManager::checkUserPresetTarget (const juce::File& file) const
{
    if (! isActive())
        return PresetSaveResult::fail (PresetSaveError::presetFolderError, "Failed to create preset parent directory.");

    if (file == juce::File() || file.getParentDirectory() != userFolder)
        return PresetSaveResult::fail (PresetSaveError::invalidName, "Invalid user preset path.");

    return PresetSaveResult::ok();
}

// Example: the clean name "My Preset" resolves "User/My Preset.qel", which normalises to "User/My
// Preset" and gives root/User/My Preset.qel. presetName is then the same name that listPresets
// gives that file.
PresetSaveTarget PresetManager::makeUserPresetTarget (const juce::String& rawName) const
{
    PresetSaveTarget target;
    juce::String clean, message;

    if (! sanitisePresetName (rawName, clean, message))
    {
        target.result = PresetSaveResult::fail (PresetSaveError::invalidName, message.isNotEmpty() ? message : "Invalid preset name.");
        return target;
    }

    // The resolver rejects a clean name that holds "..", which the name rules let through. It also drops one
    // trailing extension from a name, so it is given one: a clean name ending in ".qel" keeps it.
    const auto name = "User/" + clean;
    const auto file = resolvePresetFile (name + PresetNameRules::extension);

    // On failure only result is filled in; cleanName, presetName and file stay empty.
    if (target.result = checkUserPresetTarget (file); ! target.result.wasOk())
        return target;

    target.cleanName = clean;
    target.presetName = name;
    target.file = file;
    return target;
}

PresetSaveResult PresetManager::saveUserPresetTo (const PresetSaveTarget& target)
{
    if (! target.result.wasOk())
        return target.result;

    // Checked again: the target may have been made by hand, or by a store of another root.
    if (auto r = checkUserPresetTarget (target.file); ! r.wasOk())
        return r;

    if (auto r = writePresetFileAtomically (target.file); ! r.wasOk())
        return r;

    if (! isNonEmptyFile (target.file))
        return PresetSaveResult::fail (PresetSaveError::commitError, "Preset file missing after save.");

    return PresetSaveResult::ok();
}

// savedName is cleared first, so it is empty on any failure. There is no check for an existing
// file, so a preset of the same name is overwritten.
PresetSaveResult PresetManager::saveUserPreset (const juce::String& rawName, juce::String& savedName)
{
    savedName.clear();

    const auto target = makeUserPresetTarget (rawName);
    const auto result = saveUserPresetTo (target);

    if (result.wasOk())
        savedName = target.presetName;

    return result;
}

// The checks on the path as given come first and are cheap: root, Factory, extension, then
// existence. The checks on resolved real paths come after them, and only then is the file deleted.
// Afterwards it is checked that neither the file nor a link remains.
PresetDeleteResult PresetManager::deletePresetFile (const juce::File& file)
{
    if (file == juce::File() || ! isInsidePresetRoot (file))
        return PresetDeleteResult::outsideRoot;

    if (file == factoryFolder || file.isAChildOf (factoryFolder))
        return PresetDeleteResult::refusedFactory;

    if (! file.hasFileExtension (PresetNameRules::extension))
        return PresetDeleteResult::notPresetFile;

    // exists() follows links, so a broken link fails it. isSymbolicLink still lets such a link
    // through to the real-path checks.
    if (! file.exists() && ! file.isSymbolicLink())
        return PresetDeleteResult::notFound;

    // A link anywhere on the way may lead out of the root (or into "Factory"): both the entry that is
    // removed (its folder resolved) and what it stands for (everything resolved) must lie inside.
    const auto realRoot = realPathOf (presetRoot);
    const auto realFolder = realPathOf (file.getParentDirectory());
    const auto realFile = realPathOf (file);

    if (realRoot.empty() || realFolder.empty())
        return PresetDeleteResult::failed;

    // The resolved folder may be the root itself, since presets may lie directly in it and
    // isRealPathInside is strict.
    if (realFolder != realRoot && ! isRealPathInside (realFolder, realRoot))
        return PresetDeleteResult::outsideRoot;

    // Reached when the entry is a broken link: its folder resolved but the target did not.
    if (realFile.empty())
        return PresetDeleteResult::notPresetFile;

    if (! isRealPathInside (realFile, realRoot))
        return PresetDeleteResult::outsideRoot;

    // When Factory cannot be resolved, realFactory is empty, and the next check refuses nothing.
    // The path-based Factory check above still applies.
    const auto realFactory = realPathOf (factoryFolder);

    if (realFolder == realFactory || isRealPathInside (realFolder, realFactory) || isRealPathInside (realFile, realFactory))
        return PresetDeleteResult::refusedFactory;

    std::error_code error;

    // realFile is already fully resolved, so this tests the file that the entry finally points to.
    if (! std::filesystem::is_regular_file (realFile, error) || error)
        return PresetDeleteResult::notPresetFile;

    if (! file.deleteFile() || file.exists() || file.isSymbolicLink())
        return PresetDeleteResult::failed;

    return PresetDeleteResult::deleted;
}

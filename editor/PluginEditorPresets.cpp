// The preset browser: the call-out under the preset bar, stepping, loading with its fallbacks, and the save
// and delete flows behind the browser's two action rows.
#include "editor/PluginEditor.h"

#include "editor/DestructiveConfirmDialog.h"
#include "presets/PresetNameRules.h"
#include "toolkit/UiClock.h"
#include "toolkit/dialog/ConfirmDialog.h"
#include "toolkit/dialog/PresetCalloutContent.h"
#include "toolkit/dialog/PresetNameDialog.h"

#include <algorithm>

namespace
{
    using EditorPointer = juce::Component::SafePointer<PivraAudioProcessorEditor>;
    using QelDialog::PresetRow;
    using QelDialog::PresetRowKind;

    // Shared by the content, the box size and the anchor rectangle, so all three stay the same
    // width.
    constexpr int calloutWidth = 366;
    constexpr int calloutGap = 6;
    constexpr int calloutFadeMs = 150;
    // After the call-out is closed, a click on the preset display within this many milliseconds
    // does not open it again.
    constexpr juce::uint32 reopenGuardMs = 220;
    // Caps only the list part of the call-out's height; the panel insets are added on top of it.
    constexpr int maxCalloutListHeight = QelDialog::PresetCalloutContent::rowHeight * QelDialog::PresetCalloutContent::maxShownRows;

    // Entries in this folder are taken out of the folder list and shown under the "User Presets"
    // header instead.
    const juce::String userFolderName { "User" };
    const juce::String userPresetsKey { "User Presets" };
    // Paths with this prefix are factory presets: they are flagged in the rows and cannot be
    // deleted.
    const juce::String factoryPrefix { "Factory/" };

    bool isFactoryPresetName (const juce::String& name)
    {
        // The match ignores case, so "factory/..." also counts as a factory path.
        return name.startsWithIgnoreCase (factoryPrefix);
    }

    // A file that can be loaded: a real path naming a file (a folder does not count).
    bool presetFileExists (const juce::File& file)
    {
        // Comparing with a default File first rejects an empty path before the disk is checked.
        return file != juce::File() && file.existsAsFile();
    }

    // Dialog texts use this so the user sees the bare preset name; a path that does not split is
    // returned whole.
    juce::String leafOf (const juce::String& path)
    {
        juce::String folder, leaf;
        return PresetOrder::splitPresetPath (path, folder, leaf) ? leaf : path;
    }

    // Used as the callback for one-button notices, whose answer needs no action.
    void ignoreDialogResult (int) {}

    struct FailureText
    {
        const char* title;
        const char* text;
    };

    // Shared by the invalidName case below and by the save prompt when sanitising gives no message
    // of its own.
    const char* const invalidNameText = "That preset name is not valid on macOS/Windows. Remove reserved characters or trailing dots/spaces.";

    // Maps a save error to a notice title and text; none and any unlisted kind give a generic
    // title with empty text.
    FailureText saveFailureText (PresetSaveError kind)
    {
        switch (kind)
        {
            case PresetSaveError::invalidName:        return { "Invalid Name", invalidNameText };
            case PresetSaveError::presetFolderError:  return { "Preset Folder Error", "The preset folder could not be created." };
            case PresetSaveError::noWriteAccess:      return { "No Write Access", "This preset location is not writable. Check folder permissions." };
            case PresetSaveError::temporaryFileError: return { "Temporary File Error", "A temporary preset file could not be created." };
            case PresetSaveError::writeError:         return { "Write Error", "The preset data could not be written to disk." };
            case PresetSaveError::commitError:        return { "Commit Error", "The preset file could not replace the target file." };
            case PresetSaveError::serialiseError:     return { "Save Failed", "The preset could not be saved." };
            case PresetSaveError::none:
            default:                                  return { "Save Failed", "" };
        }
    }

    // One host gesture per parameter, as a button would move it.
    void setNormalisedInGesture (juce::AudioProcessorValueTreeState& tree, const char* id, float normalised)
    {
        // An unknown id does nothing, so a missing parameter is skipped without a gesture.
        if (auto* parameter = tree.getParameter (id))
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (normalised);
            parameter->endChangeGesture();
        }
    }
}

//==============================================================================
juce::String PivraAudioProcessorEditor::activePresetPath() const
{
    // Trimmed, so emptiness checks and comparisons with listing names ignore surrounding
    // whitespace.
    return processor.getSlotPresetPath (activeSlotIndex()).trim();
}

// Returns an empty File when there is no preset manager; the listing is only consulted once it has
// been built.
juce::File PivraAudioProcessorEditor::findPresetFileFor (const juce::String& presetName) const
{
    if (presetManager == nullptr)
        return {};

    // A name from the listing is exactly that file: "Live" is the root's, even beside "User/Live".
    if (presetListBuilt)
        for (const auto& entry : presetList)
            if (entry.name == presetName)
                return presetManager->resolveListedPresetFile (presetName);

    // A name that is not in the listing, or a listing that is not built yet, goes through the
    // manager's general lookup.
    return presetManager->findPresetFile (presetName);
}

// The direction is -1 or +1 from the bar buttons; the chosen name is loaded through
// loadPresetByName, so its fallbacks still apply.
void PivraAudioProcessorEditor::stepPreset (int direction)
{
    if (beingDestroyed || presetManager == nullptr)
        return;

    // The list is built lazily on first use.
    if (! presetListBuilt)
        rebuildPresetList();

    if (presetList.isEmpty())
        return;

    // The step order can be empty even when the list is not, so it is checked on its own.
    const auto order = buildPresetStepOrder();

    if (order.isEmpty())
        return;

    loadPresetByName (PresetOrder::stepFrom (order, activePresetPath(), direction));
}

//==============================================================================
void PivraAudioProcessorEditor::togglePresetMenu()
{
    if (beingDestroyed)
        return;

    // Read before the branch, so the closing click and the deadline it sets use the same moment.
    const auto now = UiClock::now();

    if (presetCallout != nullptr)
    {
        dismissPresetMenu();
        // Arms the guard, so the same click arriving again as a toggle does not reopen the menu.
        presetMenuReopenAllowedAt = now + reopenGuardMs;
        return;
    }

    // The click that closed the call-out must not reopen it. Measured as a distance, so a stale deadline or
    // the counter's wrap never blocks the menu for longer than the guard.
    const auto remaining = presetMenuReopenAllowedAt - now;

    // Zero means no deadline has been set. For example, a close at 1000 sets 1220: a click at 1100
    // gives 120, inside the guard, and is ignored; a click at 1300 falls outside 1..220 and opens
    // the menu.
    if (presetMenuReopenAllowedAt != 0 && remaining > 0 && remaining <= reopenGuardMs)
        return;

    showPresetMenu();
}

void PivraAudioProcessorEditor::showPresetMenu()
{
    if (beingDestroyed)
        return;

    // Any open state menu is closed first, so only one call-out is on screen at a time.
    dismissStateMenu();

    // A browser that is replaced stops reporting to this editor first.
    if (presetCallout != nullptr)
        dismissPresetMenu();

    if (! presetListBuilt)
        rebuildPresetList();

    // Entries are grouped by folder and each folder is sorted; only the Factory folder passes
    // factoryFirst to the comparator.
    const auto groups = groupPresetsByFolder();
    auto folders = groups.folders;

    for (auto& [folderName, entries] : folders)
    {
        const auto factoryFirst = folderName.equalsIgnoreCase ("Factory");
        std::sort (entries.begin(), entries.end(), [factoryFirst] (const PresetListEntry& a, const PresetListEntry& b)
                          { return PresetOrder::comparePresetEntries (a, b, factoryFirst); });
    }

    auto folderNames = PresetOrder::orderFolderNames (groups);
    auto rootEntries = groups.rootEntries;
    std::sort (rootEntries.begin(), rootEntries.end(), PresetOrder::compareRootEntries);

    juce::Array<PresetListEntry> userEntries;

    // User entries are moved out of the folder map so they are not listed twice.
    if (const auto user = folders.find (userFolderName); user != folders.end())
    {
        userEntries = user->second;
        folders.erase (user);
    }

    // The loop runs backwards so that removing a name does not skip the one after it.
    for (int i = folderNames.size(); --i >= 0;)
        if (folderNames[i].equalsIgnoreCase (userFolderName))
            folderNames.remove (i);

    // The row whose name equals this path exactly is marked as the current preset.
    const auto current = activePresetPath();
    juce::Array<PresetRow> rows;
    // This only reserves capacity; more rows are still added.
    rows.ensureStorageAllocated (256);

    const auto addPresetRow = [&rows, &current] (const PresetListEntry& entry)
    {
        // Row fields are: kind, the key passed back on load, the shown text, whether it is
        // current, and whether it is a factory preset.
        rows.add ({ PresetRowKind::preset, entry.name, entry.displayName, entry.name == current, isFactoryPresetName (entry.name) });
    };

    for (const auto& folderName : folderNames)
    {
        // Headers use the folder name as key and its upper-case form as the shown text.
        rows.add ({ PresetRowKind::folderHeader, folderName, folderName.toUpperCase(), false, false });

        if (const auto folder = folders.find (folderName); folder != folders.end())
            for (const auto& entry : folder->second)
                addPresetRow (entry);
    }

    // The User Presets header is always added, even with no entries; the user entries come first,
    // then the root entries below it.
    rows.add ({ PresetRowKind::folderHeader, userPresetsKey, userPresetsKey.toUpperCase(), false, false });

    for (const auto& entry : userEntries)
        addPresetRow (entry);

    for (const auto& entry : rootEntries)
        addPresetRow (entry);

    // The separator and the two action rows always end the list.
    rows.add ({ PresetRowKind::separator, {}, {}, false, false });
    rows.add ({ PresetRowKind::saveAction, {}, {}, false, false });
    rows.add ({ PresetRowKind::deleteAction, {}, {}, false, false });

    // An empty path counts as deletable here; confirmDeletePreset then reports that no preset is
    // selected.
    const auto canDelete = ! isFactoryPresetName (current);
    // The box can outlive the editor, so every callback goes through a SafePointer and does
    // nothing once the editor is gone.
    const EditorPointer self (this);

    auto content = std::make_unique<QelDialog::PresetCalloutContent> (
        std::move (rows),
        [self] (const juce::String& name)
        {
            if (auto* editor = self.getComponent())
                editor->loadPresetByName (name);
        },
        [self]
        {
            if (auto* editor = self.getComponent())
            {
                // The menu closes before the save or delete dialog opens, so the dialog is not
                // left beneath it.
                if (editor->presetCallout != nullptr)
                    editor->dismissPresetMenu();

                editor->promptSavePreset();
            }
        },
        [self]
        {
            if (auto* editor = self.getComponent())
            {
                if (editor->presetCallout != nullptr)
                    editor->dismissPresetMenu();

                editor->confirmDeletePreset();
            }
        },
        canDelete, &presetFolderOpenStates,
        [self]
        {
            if (auto* editor = self.getComponent())
                editor->dismissPresetMenu();
        });

    // The lock keeps the three bar buttons lit while the menu is open; dismissPresetMenu and
    // updateMenuHoverLocks clear it.
    for (auto* button : { &previousPresetButton, &presetDisplayButton, &nextPresetButton })
        button->getProperties().set ("menuHoverLock", true);

    for (auto* button : { &previousPresetButton, &presetDisplayButton, &nextPresetButton })
        button->animateHoverTo (1.0f);

    // In editor coordinates: the left edge of the previous button, calloutGap pixels below the
    // display button.
    const juce::Point<int> anchor (previousPresetButton.getX(), presetDisplayButton.getBottom() + calloutGap);
    // Height is the visible rows times rowHeight, capped at maxCalloutListHeight, plus an inset
    // above and below. For example, 3 visible rows give 3 * rowHeight + 2 * panelInset.
    const auto visible = content->getVisibleRows().size();
    const auto height = juce::jmin (visible * QelDialog::PresetCalloutContent::rowHeight, maxCalloutListHeight)
                        + 2 * QelDialog::PresetCalloutContent::panelInset;
    content->setSize (calloutWidth, height);
    auto* contentPtr = content.get();

    // The box takes ownership of the content; contentPtr stays usable only while the box lives.
    // The target is a one-pixel-high strip at the anchor.
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (content), { anchor.x, anchor.y, calloutWidth, 1 }, this);

    // The arrow first: the look-and-feel change lays the box out again with the arrow's room in its border.
    box.setArrowSize (0.0f);

    // The custom look-and-feel is optional; without it the box keeps its default one.
    if (calloutLookAndFeel != nullptr)
        box.setLookAndFeel (calloutLookAndFeel.get());

    contentPtr->setCalloutWidth (calloutWidth);
    // Through this listener, componentVisibilityChanged and componentBeingDeleted follow the box.
    box.addComponentListener (this);

    // The anchor is converted into the coordinates of the box's parent when the box has one.
    const auto position = box.getParentComponent() != nullptr ? box.getParentComponent()->getLocalPoint (this, anchor) : anchor;
    box.setSize (calloutWidth, height);
    box.setTopLeftPosition (position);
    contentPtr->setCalloutPosition (position);

    // The box places itself once more when it first shows; put it back.
    juce::Component::SafePointer<juce::CallOutBox> boxPointer (&box);
    // Runs after the box first shows; the SafePointer skips a box that was dismissed in the
    // meantime.
    juce::Timer::callAfterDelay (1, [boxPointer, position]
    {
        if (auto* shown = boxPointer.getComponent())
            shown->setTopLeftPosition (position);
    });

    // Starts fully transparent so the fade-in begins from nothing.
    box.setAlpha (0.0f);
    juce::Desktop::getInstance().getAnimator().fadeIn (&box, calloutFadeMs);

    // Set last, so togglePresetMenu and dismissPresetMenu only see a box that is fully set up.
    presetCallout = &box;
    updateLayerOrder();
}

void PivraAudioProcessorEditor::dismissPresetMenu()
{
    // Without a message manager no component can be touched, so the call returns.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr)
        return;

    // A call from another thread is posted to the message thread, unless the editor is already
    // being destroyed.
    if (! messageManager->isThisTheMessageThread())
    {
        if (beingDestroyed)
            return;

        const EditorPointer self (this);
        juce::MessageManager::callAsync ([self]
        {
            if (auto* editor = self.getComponent())
                editor->dismissPresetMenu();
        });
        return;
    }

    if (auto* box = presetCallout.getComponent())
    {
        // Passing true stops the fade and moves the box to its final state, so the animator no
        // longer works on it.
        juce::Desktop::getInstance().getAnimator().cancelAnimation (box, true);
        // Removed before dismiss, so the box's own visibility and deletion callbacks no longer
        // reach this editor.
        box->removeComponentListener (this);

        // Only the editor's own look-and-feel is detached, so the box does not keep pointing at
        // it.
        if (&box->getLookAndFeel() == calloutLookAndFeel.get())
            box->setLookAndFeel (nullptr);

        box->dismiss();
    }

    // Cleared even when the box was already gone.
    presetCallout = nullptr;

    for (auto* button : { &previousPresetButton, &presetDisplayButton, &nextPresetButton })
        button->getProperties().set ("menuHoverLock", false);

    // During destruction the buttons are only repainted; otherwise the ones not under the mouse
    // fade out.
    if (beingDestroyed)
    {
        for (auto* button : { &previousPresetButton, &presetDisplayButton, &nextPresetButton })
            button->repaint();
    }
    else
    {
        fadeOutIdleBarButtons();
    }
}

// Reacts to any call-out box this editor listens to; the check waits one tick so the box's
// visibility has settled.
void PivraAudioProcessorEditor::componentVisibilityChanged (juce::Component& component)
{
    if (beingDestroyed || dynamic_cast<juce::CallOutBox*> (&component) == nullptr)
        return;

    const EditorPointer self (this);
    juce::Timer::callAfterDelay (1, [self]
    {
        if (auto* editor = self.getComponent(); editor != nullptr && ! editor->beingDestroyed)
            editor->updateMenuHoverLocks();
    });
}

// Both pointers are checked, since either the preset box or the state box may be the one deleted.
void PivraAudioProcessorEditor::componentBeingDeleted (juce::Component& component)
{
    if (beingDestroyed)
        return;

    if (presetCallout.getComponent() == &component)
        presetCallout = nullptr;

    if (stateCallout.getComponent() == &component)
        stateCallout = nullptr;

    updateMenuHoverLocks();
}

void PivraAudioProcessorEditor::updateMenuHoverLocks()
{
    // While the preset box is still showing, the locks stay.
    if (auto* box = presetCallout.getComponent(); box != nullptr && box->isShowing())
        return;

    for (auto* button : { &previousPresetButton, &presetDisplayButton, &nextPresetButton })
        button->getProperties().set ("menuHoverLock", false);

    fadeOutIdleBarButtons();
}

void PivraAudioProcessorEditor::fadeOutIdleBarButtons()
{
    // Only buttons not under the pointer fade, so the one being hovered stays lit.
    const auto mouse = juce::Desktop::getMousePosition();

    for (auto* button : { &previousPresetButton, &presetDisplayButton, &nextPresetButton })
        if (! button->getScreenBounds().contains (mouse))
            button->fadeHoverOut();
}

//==============================================================================
bool PivraAudioProcessorEditor::loadPresetByName (const juce::String& name)
{
    // Returns true only when a file was actually loaded into the active slot.
    if (presetManager == nullptr || beingDestroyed)
        return false;

    auto n = name.trim();

    // An empty or blank name means the default preset.
    if (n.isEmpty())
        n = PresetOrder::defaultPresetName;

    auto file = findPresetFileFor (n);

    // A preset deleted outside the editor: the default, then a root "Default", then the first that exists.
    if (! presetFileExists (file))
    {
        // Each fallback equal to the requested name is skipped, since it has already been tried.
        // For example, a missing "User/Old" tries the default name, then "Default".
        for (const auto& fallback : { PresetOrder::defaultPresetName, juce::String ("Default") })
        {
            if (n.equalsIgnoreCase (fallback))
                continue;

            if (const auto candidate = findPresetFileFor (fallback); presetFileExists (candidate))
            {
                n = fallback;
                file = candidate;
                break;
            }
        }
    }

    if (! presetFileExists (file))
    {
        if (! presetListBuilt)
            rebuildPresetList();

        // The last resort is the first entry, in listing order, whose file exists.
        for (const auto& entry : presetList)
        {
            if (entry.name.isEmpty())
                continue;

            if (const auto candidate = findPresetFileFor (entry.name); presetFileExists (candidate))
            {
                n = entry.name;
                file = candidate;
                break;
            }
        }
    }

    // The menu closes before any notice or load, whichever way the load turns out.
    if (presetCallout != nullptr)
        dismissPresetMenu();

    // Nothing to load at all: the slot keeps its name and baseline, which still describe its values.
    if (! presetFileExists (file))
    {
        QelDialog::showConfirmDialog (this, "Load Failed", "No preset file could be found.", "OK", {}, ignoreDialogResult);
        refreshPresetDisplay();
        return false;
    }

    // The slot is named after the file that was found, so a bare name found through the lookup names the
    // file it loaded.
    if (const auto fileName = presetManager->getPresetNameOf (file); fileName.isNotEmpty())
        n = fileName;

    // Checked after the renaming, so a default reached through a fallback still gets the clean
    // start.
    const auto isDefault = n.equalsIgnoreCase (PresetOrder::defaultPresetName);
    auto& tree = processor.parameters;

    // The default preset starts clean: every character stage off and the clamp linked.
    const auto adjustDefault = [&tree]
    {
        for (const auto* id : { ParameterIds::warm, ParameterIds::trafo, ParameterIds::tube,
                                ParameterIds::clara, ParameterIds::grit, ParameterIds::fx })
            setNormalisedInGesture (tree, id, 0.0f);

        if (auto* link = tree.getParameter (ParameterIds::clampLinkMode))
        {
            const auto& range = link->getNormalisableRange();
            // Snapping 0 to a legal value and converting it gives the normalised value nearest 0
            // that the parameter accepts.
            setNormalisedInGesture (tree, ParameterIds::clampLinkMode, range.convertTo0to1 (range.snapToLegalValue (0.0f)));
        }
    };

    // The adjustment is passed only for the default preset; every other preset gets an empty
    // function.
    if (! processor.loadPresetIntoActiveSlot (file, n, isDefault ? std::function<void()> (adjustDefault) : std::function<void()>()))
    {
        QelDialog::showConfirmDialog (this, "Load Failed", "The preset \"" + leafOf (n) + "\" could not be read.",
                                      "OK", {}, ignoreDialogResult);
        refreshPresetDisplay();
        return false;
    }

    flashPresetDisplay();
    updateLayerOrder();

    // The load moved parameters without any button click, so the mode, limiter and link buttons
    // are read back from the parameters.
    updateModeButton (modeFromParameters());
    updateLimiterModeButton (limiterModeFromParameters());
    updateClampLinkButton();

    presetDisplayButton.fadeHoverOut();
    refreshPresetDisplay();
    return true;
}

void PivraAudioProcessorEditor::flashPresetDisplay()
{
    // The overlay is placed over the display button each time, in case the layout has moved it.
    presetLoadFlash.setBounds (presetDisplayButton.getBounds());
    presetLoadFlash.toFront (false);
    presetLoadFlash.setVisible (true);
    presetLoadFlash.startFlash (50, 300, 0.4f, 1);
}

//==============================================================================
void PivraAudioProcessorEditor::promptSavePreset()
{
    if (beingDestroyed)
        return;

    if (! presetListBuilt)
        rebuildPresetList();

    // A user preset is offered under the name that saves back to it.
    const auto path = activePresetPath();
    // Any other path, including an empty or factory one, is offered as "My Preset".
    const auto initialName = path.isNotEmpty() && ! isFactoryPresetName (path) ? typedNameForCleanName (leafOf (path))
                                                                               : juce::String ("My Preset");

    const EditorPointer self (this);
    // The answer goes to a static handler with a SafePointer, since the editor may close while the
    // dialog is open.
    QelDialog::showPresetNameDialog (this, "Save Preset", "Enter a name for the new preset", initialName,
                                     [self] (int result, const juce::String& typed)
                                     { handleSavePresetDialogResult (self, result, typed); });
}

void PivraAudioProcessorEditor::handleSavePresetDialogResult (EditorPointer editor, int result, const juce::String& typedName)
{
    if (editor == nullptr)
        return;

    // Only 1 means confirm; any other result just repaints.
    if (result != 1)
    {
        editor->repaint();
        return;
    }

    juce::String clean, message;

    // A missing manager is reported in the same way as an invalid name; the sanitiser's own
    // message is preferred when there is one.
    if (editor->presetManager == nullptr || ! sanitisePresetName (typedName, clean, message))
    {
        QelDialog::showConfirmDialog (editor.getComponent(), "Invalid Name", message.isNotEmpty() ? message : juce::String (invalidNameText),
                                      "OK", {}, ignoreDialogResult);
        editor->repaint();
        return;
    }

    // One target for the question and the write: what is asked about is what gets replaced.
    const auto target = editor->presetManager->makeUserPresetTarget (typedName);

    if (! target.isValid())
    {
        // An invalid target with no error kind is still reported as an invalid name.
        const auto text = saveFailureText (target.result.kind != PresetSaveError::none ? target.result.kind
                                                                                       : PresetSaveError::invalidName);
        QelDialog::showConfirmDialog (editor.getComponent(), text.title, text.text, "OK", {}, ignoreDialogResult);
        editor->repaint();
        return;
    }

    if (target.wouldOverwrite())
    {
        // The target is captured by value, so the overwrite writes exactly the file named in the
        // question, and only on 1.
        PivraDialogs::showDestructiveConfirmDialog (editor.getComponent(), "Overwrite Preset",
                                                    "\"" + target.cleanName + "\" already exists. Overwrite it?",
                                                    "Overwrite", "Cancel",
                                                    [editor, target] (int r)
                                                    {
                                                        if (r == 1)
                                                            savePresetAfterConfirm (editor, target);
                                                    });
        return;
    }

    savePresetAfterConfirm (editor, target);
}

void PivraAudioProcessorEditor::savePresetAfterConfirm (EditorPointer editor, const PresetSaveTarget& target)
{
    // The editor may be gone by the time the overwrite question is answered.
    if (editor == nullptr)
        return;

    editor->performPresetSave (target);
    editor->repaint();
}

void PivraAudioProcessorEditor::performPresetSave (const PresetSaveTarget& target)
{
    if (presetManager == nullptr)
        return;

    // The slot takes the new name and the live values as its baseline; nothing is reloaded, so the audio
    // runs on untouched.
    const auto result = processor.saveActiveSlotAsPreset (target);

    // On failure the list and display stay as they were and only the notice is shown.
    if (! result.wasOk())
    {
        const auto text = saveFailureText (result.kind);
        QelDialog::showConfirmDialog (this, text.title, text.text, "OK", {}, ignoreDialogResult);
        return;
    }

    // Rebuilt so the new file shows in the menu and in stepping.
    rebuildPresetList();
    flashPresetDisplay();
    updateLayerOrder();
    refreshPresetDisplay();
}

//==============================================================================
void PivraAudioProcessorEditor::confirmDeletePreset()
{
    if (beingDestroyed)
        return;

    if (! presetListBuilt)
        rebuildPresetList();

    const auto path = activePresetPath();

    // An empty slot path gets a notice instead of a question.
    if (path.isEmpty())
    {
        QelDialog::showConfirmDialog (this, "Delete Preset", "No preset selected. Select a preset to delete.", "OK", {}, ignoreDialogResult);
        return;
    }

    // Factory presets are refused here too, not only through the greyed-out menu row.
    if (isFactoryPresetName (path))
    {
        QelDialog::showConfirmDialog (this, "Delete Preset", "Factory presets cannot be deleted.", "OK", {}, ignoreDialogResult);
        return;
    }

    // The file and name are fixed now: the answer deletes what was asked about, whatever the slots do
    // while the question is open.
    const auto file = findPresetFileFor (path);
    const EditorPointer self (this);

    // The question shows only the leaf name; the full path stays in the captured values.
    PivraDialogs::showDestructiveConfirmDialog (this, "Delete Preset",
                                                "Are you sure you want to permanently delete\n\"" + leafOf (path) + "\"?",
                                                "Delete", "Cancel",
                                                [self, file, path] (int r) { deletePresetConfirmed (self, r, file, path); });
}

void PivraAudioProcessorEditor::deletePresetConfirmed (EditorPointer editor, int result, const juce::File& file,
                                                       const juce::String& presetName)
{
    // The editor may have closed while the question was open.
    if (editor == nullptr)
        return;

    if (result != 1 || editor->presetManager == nullptr)
    {
        editor->repaint();
        return;
    }

    // The list is rebuilt whatever the outcome, so the menu matches what is now on disk.
    const auto outcome = editor->presetManager->deletePresetFile (file);
    editor->rebuildPresetList();

    if (outcome != PresetDeleteResult::deleted)
    {
        QelDialog::showConfirmDialog (editor.getComponent(), "Delete Preset",
                                      "The preset \"" + leafOf (presetName) + "\" could not be deleted.", "OK", {}, ignoreDialogResult);
        editor->refreshPresetDisplay();
        editor->repaint();
        return;
    }

    // Only a slot that still names the deleted preset goes back to the default.
    const auto current = editor->activePresetPath();

    // Compared both by name and by resolved file, so a slot that reaches the same file through
    // another name is reset too. The default is loaded through loadPresetByName, so its fallbacks
    // apply.
    if (current == presetName || (current.isNotEmpty() && editor->findPresetFileFor (current) == file))
        editor->loadPresetByName (PresetOrder::defaultPresetName);
    else
        editor->refreshPresetDisplay();

    editor->repaint();
}

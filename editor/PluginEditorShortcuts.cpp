// The keyboard shortcuts: single keys become commands while the editor has the keys. Keys that a text field,
// an open dialog or the host needs are passed on.
#include "editor/PluginEditor.h"

#include <utility>

namespace
{
    constexpr size_t gritFlashIndex = 4;   // the grit button's place among the character buttons

    bool isLetter (juce::juce_wchar character, char upperCase) noexcept
    {
        return character == (juce::juce_wchar) upperCase
               || character == (juce::juce_wchar) juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) upperCase);
    }

    int letterCommand (juce::juce_wchar character) noexcept
    {
        using namespace ShortcutCommand;

        const std::pair<char, int> letters[] { { 'I', toggleSettingsPanel }, { 'A', switchSlot }, { 'B', toggleBypass },
                                               { 'C', copySlotToOther },     { 'P', togglePresetMenu }, { 'M', toggleGrit } };

        for (const auto& [letter, command] : letters)
            if (isLetter (character, letter))
                return command;

        return 0;
    }
}

bool PivraAudioProcessorEditor::isTextEditorFocused()
{
    for (auto* c = juce::Component::getCurrentlyFocusedComponent(); c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<juce::TextEditor*> (c) != nullptr)
            return true;

    return false;
}

bool PivraAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    if (beingDestroyed || isTextEditorFocused())
        return false;

    // An open dialog or value entry owns the keys: no key is a shortcut then (a slot or preset switched under
    // the delete question would change what its answer acts on; a letter typed into a value would act on the
    // editor).
    if (auto* holder = keyHolder(); holder != nullptr || openDialogCount.load() >= 1)
        return passKeyToHolder (holder, key);

    // Ctrl, Alt and Cmd combinations are the host's (its copy, its menus), never a shortcut.
    const auto modifiers = key.getModifiers();

    if (modifiers.isCtrlDown() || modifiers.isAltDown() || modifiers.isCommandDown())
        return false;

    const auto keyCode = key.getKeyCode();

    if (keyCode == juce::KeyPress::spaceKey || keyCode == juce::KeyPress::returnKey)
        return false;

    const auto character = key.getTextCharacter();

    // The expert panel is there with the shortcuts off too.
    if (isLetter (character, 'G'))
    {
        expertPanelShown = ! expertPanelShown;
        updateExpertPanelVisibility();
        return true;
    }

    if (! processor.uiShortcutsEnabled.load())
        return false;

    auto command = letterCommand (character);

    if (command == 0)
    {
        if (! modifiers.isShiftDown())
            return false;

        if (keyCode == juce::KeyPress::rightKey)
            command = ShortcutCommand::nextPreset;
        else if (keyCode == juce::KeyPress::leftKey)
            command = ShortcutCommand::previousPreset;
        else
            return false;
    }

    handleCommandMessage (command);
    return true;
}

bool PivraAudioProcessorEditor::passKeyToHolder (juce::Component* holder, const juce::KeyPress& key)
{
    // A holder with the keys has seen this key already and passed it on: it is the host's.
    if (holder == nullptr || holder->hasKeyboardFocus (true))
        return false;

    holder->grabKeyboardFocus();
    auto* peer = getPeer();

    if (peer == nullptr || ! holder->hasKeyboardFocus (true))
        return false;

    return peer->handleKeyPress (key);
}

void PivraAudioProcessorEditor::handleCommandMessage (int commandId)
{
    if (beingDestroyed || isTextEditorFocused())
        return;

    switch (commandId)
    {
        case ShortcutCommand::toggleSettingsPanel:
        {
            // Everything a click on "+" does, its flash included.
            settingsToggleButton.setToggleState (! settingsToggleButton.getToggleState(), juce::sendNotificationSync);

            // The panel opens under an open dialog, which keeps the keys where they are.
            if (auto* top = topDialogHost.getComponent(); top != nullptr && openDialogCount.load() >= 1)
                top->toFront (false);

            break;
        }

        case ShortcutCommand::switchSlot:
        {
            const auto toB = processor.isStateA.load();

            if (toB)
                processor.switchToSlotB();
            else
                processor.switchToSlotA();

            slotAButton.setSelected (! toB);
            slotBButton.setSelected (toB);
            refreshPresetDisplay();
            break;
        }

        case ShortcutCommand::toggleBypass:
        {
            if (auto* bypass = processor.parameters.getParameter (ParameterIds::bypassOn))
            {
                // One complete gesture per key press.
                bypass->beginChangeGesture();
                bypass->setValueNotifyingHost (bypass->getValue() < 0.5f ? 1.0f : 0.0f);
                bypass->endChangeGesture();
            }

            break;
        }

        case ShortcutCommand::copySlotToOther:
        {
            const auto active = activeSlotIndex();

            if (processor.copySlot (active, 1 - active))
            {
                refreshPresetDisplay();
                repaint();
            }

            // The other slot's button flashes whether or not the copy worked, as after the menu's copy across.
            flashStateButton (1 - active);
            break;
        }

        case ShortcutCommand::togglePresetMenu:
            togglePresetMenu();
            break;

        case ShortcutCommand::nextPreset:
            buttonClicked (&nextPresetButton);
            break;

        case ShortcutCommand::previousPreset:
            buttonClicked (&previousPresetButton);
            break;

        case ShortcutCommand::toggleGrit:
        {
            auto* grit = processor.parameters.getParameter (ParameterIds::grit);
            const auto* raw = processor.parameters.getRawParameterValue (ParameterIds::grit);

            if (grit == nullptr || raw == nullptr)
                break;

            grit->beginChangeGesture();
            grit->setValueNotifyingHost (raw->load() > 0.5f ? 0.0f : 1.0f);
            grit->endChangeGesture();

            // The same flash as after a click on the button.
            auto& flash = characterFlashes[gritFlashIndex];
            flash.setBounds (gritButton.getBounds());
            flash.toFront (false);
            flash.startFlash (60, 260, 0.6f, 1);
            break;
        }

        default:
            break;
    }
}

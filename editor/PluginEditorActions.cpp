#include "editor/PluginEditor.h"

#include "editor/WebLinks.h"
#include "toolkit/dialog/EmbeddedDialogHost.h"

namespace
{
    constexpr int panelFadeMs = 150;

    juce::TextEditor* findTextField (juce::Component& root)
    {
        for (auto* child : root.getChildren())
        {
            if (auto* field = dynamic_cast<juce::TextEditor*> (child); field != nullptr && field->isShowing() && field->isEnabled())
                return field;

            if (auto* inner = findTextField (*child))
                return inner;
        }

        return nullptr;
    }
}

//==============================================================================
void PivraAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    if (beingDestroyed || button == nullptr)
        return;

    // The preset display opens its menu; a flash over it would sit on the menu's anchor.
    if (auto* barButton = dynamic_cast<BarButton*> (button); barButton != nullptr && barButton != &presetDisplayButton)
        flashClickedButton (*barButton);

    if (button == &slotAButton)
    {
        processor.switchToSlotA();
        slotAButton.setSelected (true);
        slotBButton.setSelected (false);
        refreshPresetDisplay();
    }
    else if (button == &slotBButton)
    {
        processor.switchToSlotB();
        slotAButton.setSelected (false);
        slotBButton.setSelected (true);
        refreshPresetDisplay();
    }
    else if (button == &previousPresetButton)
    {
        stepPreset (-1);
    }
    else if (button == &nextPresetButton)
    {
        stepPreset (1);
    }
    else if (button == &presetDisplayButton)
    {
        togglePresetMenu();
    }
    else if (button == &manualButton)
    {
        PivraLinks::openInDefaultBrowser (PivraLinks::manualUrl);
    }
    else if (button == &websiteButton)
    {
        PivraLinks::openInDefaultBrowser (PivraLinks::websiteUrl);
    }
    else if (button == &shortcutsButton)
    {
        processor.uiShortcutsEnabled = ! processor.uiShortcutsEnabled.load();
        updateShortcutsButton();
    }
    else if (button == &clipShapeOneButton || button == &clipShapeTwoButton)
    {
        const auto one = button == &clipShapeOneButton;
        auto& field = one ? processor.clipShapeOne : processor.clipShapeTwo;
        const auto v = (field.load (std::memory_order_relaxed) + 1) % 3;
        field.store (juce::jlimit (0, 2, v), std::memory_order_relaxed);
        updateClipStyleButton (one ? clipShapeOneButton : clipShapeTwoButton, one ? "ONE" : "TWO", v);
    }
    else if (button == &inputFilterButton)
    {
        const auto v = (processor.inputFilterBypass.load (std::memory_order_relaxed) + 1) % 2;
        processor.inputFilterBypass.store (juce::jlimit (0, 1, v), std::memory_order_relaxed);
        updateInputFilterButton();
    }
    else if (button == &modeButton)
    {
        if (changeParameterByButton (ParameterIds::mode, [] (int v) { return v == 0 ? 1 : 0; }))
            updateModeButton (modeFromParameters());
    }
    else if (button == &limiterModeButton)
    {
        if (changeParameterByButton (ParameterIds::safeLimiterMode, [] (int v) { return (v + 1) % 3; }))
            updateLimiterModeButton (limiterModeFromParameters());
    }
    else if (button == &clampLinkButton)
    {
        // A mono output has nothing to link.
        if (clampLinkButton.isEnabled() && changeParameterByButton (ParameterIds::clampLinkMode, [] (int v) { return (v + 1) % 2; }))
            updateClampLinkButton();
    }

    updateLayerOrder();
}

void PivraAudioProcessorEditor::flashClickedButton (BarButton& button)
{
    auto* parent = button.getParentComponent();

    if (parent == nullptr)
        return;

    clickFlash.setOverlayColour (juce::Colour (0xFFFFFFFF));
    clickFlash.setRoundedCorners (button.getCornerRadius(), button.isTopLeftRounded(), button.isTopRightRounded(),
                                  button.isBottomLeftRounded(), button.isBottomRightRounded());

    // One overlay serves the top bar and the panels: it moves to whichever holds the button.
    if (clickFlash.getParentComponent() != parent)
    {
        if (auto* oldParent = clickFlash.getParentComponent())
            oldParent->removeChildComponent (&clickFlash);

        parent->addAndMakeVisible (clickFlash);
    }

    clickFlash.setBounds (button.getBounds());
    clickFlash.toFront (false);
    clickFlash.startFlash (60, 260, 0.4f, 1);
}

bool PivraAudioProcessorEditor::changeParameterByButton (const char* parameterId, const std::function<int (int)>& next)
{
    auto* parameter = processor.parameters.getParameter (parameterId);
    const auto* raw = processor.parameters.getRawParameterValue (parameterId);

    if (parameter == nullptr || raw == nullptr)
        return false;

    const auto newValue = next ((int) raw->load());

    // One gesture per click, so the host records the click as one step.
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) newValue));
    parameter->endChangeGesture();
    return true;
}

//==============================================================================
void PivraAudioProcessorEditor::fadePanelIn (juce::Component& panel)
{
    const auto alreadyShown = panel.isVisible() && panel.getAlpha() >= 1.0f;

    panel.toFront (false);

    // The animator only fades a panel that is not fully shown yet; start it from nothing.
    if (! alreadyShown)
        panel.setAlpha (0.0f);

    panel.setVisible (true);
    panelAnimator.fadeIn (&panel, panelFadeMs);
}

void PivraAudioProcessorEditor::fadePanelOut (juce::Component& panel)
{
    // The panel hides at once; a picture of it fades, so a quick second click acts on the real panel.
    panelAnimator.fadeOut (&panel, panelFadeMs);
}

void PivraAudioProcessorEditor::onSettingsToggleClicked()
{
    if (beingDestroyed)
        return;

    const auto on = settingsToggleButton.getToggleState();
    settingsToggleButton.setButtonText (on ? "-" : "+");

    if (on)
        fadePanelIn (settingsPanel);
    else
        fadePanelOut (settingsPanel);

    updateLayerOrder();
}

void PivraAudioProcessorEditor::toggleInfoPanel()
{
    if (beingDestroyed)
        return;

    if (! infoPanel.isVisible())
    {
        infoPanelDismissLayer.setBounds (0, 0, getWidth(), getHeight());
        infoPanelDismissLayer.setVisible (true);
        fadePanelIn (infoPanel);
    }
    else
    {
        fadePanelOut (infoPanel);
        infoPanelDismissLayer.setVisible (false);
    }

    updateLayerOrder();
}

//==============================================================================
juce::Component* PivraAudioProcessorEditor::hostDialogOverlay (std::unique_ptr<juce::Component>& host)
{
    // A closing editor takes no new dialog: the overlay stays with the caller, which drops it unseen.
    if (host == nullptr || beingDestroyed)
        return nullptr;

    if (presetCallout != nullptr)
        dismissPresetMenu();

    auto* hosted = dialogHosts.add (host.release());
    addAndMakeVisible (*hosted);
    hosted->setBounds (0, 0, getWidth(), getHeight());

    topDialogHost = hosted;
    ++openDialogCount;

    updateLayerOrder();

    // (Focus can only go to a component on screen; an editor not yet in a window gets it when shown.)
    if (hosted->isShowing())
        hosted->grabKeyboardFocus();

    return hosted;
}

void PivraAudioProcessorEditor::removeDialogOverlay (juce::Component* host)
{
    const auto index = host != nullptr ? dialogHosts.indexOf (host) : -1;

    if (index < 0)
        return;

    host->setLookAndFeel (nullptr);

    // No second result may reach the caller once the dialog is on its way out.
    if (auto* dialogHost = dynamic_cast<QelDialog::EmbeddedDialogHost*> (host))
        dialogHost->setOnResult ({});

    const auto childIndex = getIndexOfChildComponent (host);

    if (childIndex >= 0)
        removeChildComponent (childIndex);

    dialogHosts.remove (index);

    auto count = openDialogCount.load();

    while (! openDialogCount.compare_exchange_weak (count, std::max (count - 1, 0)))
    {
    }

    topDialogHost = dialogHosts.getLast();

    if (beingDestroyed)
        return;

    updateLayerOrder();

    if (auto* top = topDialogHost.getComponent(); top != nullptr && top->isShowing())
        top->grabKeyboardFocus();
    else if (topDialogHost == nullptr && isShowing())
        grabKeyboardFocus();
}

void PivraAudioProcessorEditor::globalFocusChanged (juce::Component* focusedComponent)
{
    if (auto* top = topDialogHost.getComponent(); top != nullptr && focusedComponent != nullptr && top->isParentOf (focusedComponent))
        focusInTopDialog = focusedComponent;
}

void PivraAudioProcessorEditor::focusGained (FocusChangeType cause)
{
    // The window's focus-in can arrive after a dialog or a value entry took the keys inside the same click; the
    // framework then hands them back to the editor without telling the field, which would stay open and deaf.
    // A click on the editor while a value entry is open is the user's own move (the entry commits): only a focus
    // given directly goes on. While a dialog is open its overlay takes every click, so any focus goes on.
    if (beingDestroyed || (openDialogCount.load() < 1 && cause != focusChangedDirectly))
        return;

    if (auto* holder = keyHolder(); holder != nullptr && ! holder->hasKeyboardFocus (true))
        holder->grabKeyboardFocus();
}

juce::Component* PivraAudioProcessorEditor::keyHolder()
{
    if (openDialogCount.load() >= 1)
    {
        auto* top = topDialogHost.getComponent();

        if (top == nullptr || ! top->isShowing())
            return nullptr;

        if (auto* last = focusInTopDialog.getComponent(); last != nullptr && last->isShowing() && top->isParentOf (last))
            return last;

        // A dialog that asks for text keeps its keys in the field.
        if (auto* field = findTextField (*top))
            return field;

        return top;
    }

    for (auto* slider : interactiveSliders())
        if (auto* field = slider->getOpenTextEntry(); field != nullptr && field->isShowing())
            return field;

    return nullptr;
}

// The A/B state menu: a right click on "A" or "B" opens it beside the button with four actions on that slot,
// and the state clipboard that its copy and paste share with every other instance in the process.
#include "editor/PluginEditor.h"

#include "editor/StateClipboard.h"
#include "toolkit/dialog/QelStateMenu.h"

namespace
{
    using EditorPointer = juce::Component::SafePointer<PivraAudioProcessorEditor>;
    using CalloutPointer = juce::Component::SafePointer<juce::CallOutBox>;

    constexpr int menuWidth = 160;
    constexpr int menuHeight = 4 * QelDialog::QelStateMenu::rowHeight;
    constexpr int calloutFadeMs = 150;
    constexpr int anchorLift = 12;

    const juce::String defaultPresetPath { "Factory/Default" };

    int clampSlot (int slot) noexcept
    {
        return juce::jlimit (0, 1, slot);
    }

    juce::String pathOrDefault (const juce::String& path)
    {
        const auto trimmed = path.trim();
        return trimmed.isEmpty() ? defaultPresetPath : trimmed;
    }

    // Copied by construction: the framework's assignment of an empty block hands null to memcpy.
    juce::MemoryBlock clipboardStateCopy()
    {
        auto& clipboard = getStateClipboard();
        const juce::ScopedLock lock (clipboard.lock);
        return juce::MemoryBlock (clipboard.state);
    }
}

//==============================================================================
void PivraAudioProcessorEditor::showStateMenu (int slot, BarButton& button)
{
    if (beingDestroyed)
        return;

    const auto s = clampSlot (slot);

    // Any earlier menu goes first, shown or not: one that is only hidden would still report to this editor.
    if (stateCallout != nullptr)
        dismissStateMenu();

    if (presetCallout != nullptr)
    {
        dismissPresetMenu();
        presetCallout = nullptr;
    }

    const auto pasteEnabled = processor.isCompatibleState (clipboardStateCopy());
    const EditorPointer self (this);

    auto menu = std::make_unique<QelDialog::QelStateMenu> (
        s == 0 ? "Copy A to B" : "Copy B to A", pasteEnabled,
        [self, s]
        {
            if (auto* editor = self.getComponent(); editor != nullptr && editor->processor.copySlot (s, 1 - s))
            {
                editor->refreshPresetDisplay();
                editor->repaint();
                editor->flashStateButton (1 - s);
            }
        },
        [self, s]
        {
            if (auto* editor = self.getComponent(); editor != nullptr && editor->copyStateToClipboard (s))
                editor->flashStateButton (s);
        },
        [self, s]
        {
            if (auto* editor = self.getComponent(); editor != nullptr && editor->pasteStateFromClipboard (s))
                editor->flashStateButton (s);
        },
        [self, s]
        {
            if (auto* editor = self.getComponent(); editor != nullptr && editor->processor.resetSlotToDefaults (s))
            {
                editor->refreshPresetDisplay();
                editor->repaint();
                editor->flashStateButton (s);
            }
        },
        [self]
        {
            if (auto* editor = self.getComponent())
                editor->dismissStateMenu();
        });

    menu->setSize (menuWidth, menuHeight);

    auto& box = juce::CallOutBox::launchAsynchronously (std::move (menu), button.getBounds().translated (0, -anchorLift), this);

    // The arrow first: the look-and-feel change lays the box out again with the arrow's room in its border.
    box.setArrowSize (0.0f);

    if (calloutLookAndFeel != nullptr)
        box.setLookAndFeel (calloutLookAndFeel.get());

    box.addComponentListener (this);
    box.setAlpha (0.0f);
    box.toFront (true);
    juce::Desktop::getInstance().getAnimator().fadeIn (&box, calloutFadeMs);

    stateCallout = &box;
    updateLayerOrder();
}

void PivraAudioProcessorEditor::dismissStateMenu()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr)
        return;

    if (! messageManager->isThisTheMessageThread())
    {
        if (beingDestroyed)
            return;

        const EditorPointer self (this);
        juce::MessageManager::callAsync ([self]
        {
            if (auto* editor = self.getComponent())
                editor->dismissStateMenu();
        });
        return;
    }

    auto& animator = juce::Desktop::getInstance().getAnimator();

    if (auto* box = stateCallout.getComponent())
    {
        animator.cancelAnimation (box, false);
        box->removeComponentListener (this);
        box->setInterceptsMouseClicks (false, false);

        if (beingDestroyed)
        {
            if (&box->getLookAndFeel() == calloutLookAndFeel.get())
                box->setLookAndFeel (nullptr);

            box->dismiss();
        }
        else
        {
            if (box->isShowing())
                animator.fadeOut (box, calloutFadeMs);

            box->setVisible (false);
            fadingStateCallouts.add (CalloutPointer (box));

            const CalloutPointer boxPointer (box);
            juce::Timer::callAfterDelay (calloutFadeMs, [boxPointer] { dismissStateCalloutAfterFade (boxPointer); });
        }
    }

    stateCallout = nullptr;

    // The teardown ends the fades of earlier menus too: their look-and-feel is about to be deleted.
    if (beingDestroyed)
    {
        for (const auto& fading : fadingStateCallouts)
        {
            if (auto* box = fading.getComponent())
            {
                animator.cancelAnimation (box, false);
                box->setLookAndFeel (nullptr);
                box->dismiss();
            }
        }

        fadingStateCallouts.clear();
    }
    else
    {
        fadingStateCallouts.removeIf ([] (const CalloutPointer& fading) { return fading == nullptr; });
    }
}

void PivraAudioProcessorEditor::dismissStateCalloutAfterFade (juce::Component::SafePointer<juce::CallOutBox> box)
{
    if (auto* shown = box.getComponent())
    {
        shown->setLookAndFeel (nullptr);
        shown->dismiss();
    }
}

//==============================================================================
bool PivraAudioProcessorEditor::copyStateToClipboard (int slot)
{
    const auto s = clampSlot (slot);
    juce::MemoryBlock state;
    juce::String presetPath;
    bool dirty = false, baselineValid = false;
    juce::Array<float> baseline;

    {
        // One picture of the slot: a host restoring the state on its thread cannot land between the reads.
        const juce::ScopedLock operation (processor.getSlotOperationLock());

        if (! processor.readSlotState (s, state))
            return false;

        presetPath = pathOrDefault (processor.getSlotPresetPath (s));
        dirty = processor.isSlotDirty (s);
        baselineValid = processor.hasBaseline (s);
        processor.getSlotBaseline (s, baseline);
    }

    auto& clipboard = getStateClipboard();
    const juce::ScopedLock lock (clipboard.lock);
    clipboard.state = std::move (state);
    clipboard.presetPath = presetPath;
    clipboard.dirty = dirty;
    clipboard.hasBaseline = baselineValid;
    clipboard.baseline = baseline;
    return true;
}

bool PivraAudioProcessorEditor::pasteStateFromClipboard (int slot)
{
    const auto s = clampSlot (slot);
    juce::MemoryBlock state;
    juce::String presetPath;
    bool dirty = false, baselineValid = false;
    juce::Array<float> baseline;

    {
        auto& clipboard = getStateClipboard();
        const juce::ScopedLock lock (clipboard.lock);
        state = juce::MemoryBlock (clipboard.state);
        presetPath = clipboard.presetPath;
        dirty = clipboard.dirty;
        baselineValid = clipboard.hasBaseline;
        baseline = clipboard.baseline;
    }

    if (! processor.isCompatibleState (state))
        return false;

    {
        // The state and its name, mark and baseline land together: a host saving on its own thread sees the
        // slot before the paste or after it, never the new values under the old name.
        const juce::ScopedLock operation (processor.getSlotOperationLock());

        if (! processor.storeSlotState (s, state))
            return false;

        processor.applySlotMetadata (s, pathOrDefault (presetPath), dirty, baselineValid, baseline);
    }

    refreshPresetDisplay();
    repaint();
    return true;
}

void PivraAudioProcessorEditor::flashStateButton (int slot)
{
    if (static_cast<unsigned int> (slot) > 1u)
        slot = processor.isStateA.load() ? 1 : 0;

    auto& button = slot == 0 ? slotAButton : slotBButton;

    clickFlash.setOverlayColour (juce::Colour::fromString ("FFb84444"));
    clickFlash.setRoundedCorners (button.getCornerRadius(), button.isTopLeftRounded(), button.isTopRightRounded(),
                                  button.isBottomLeftRounded(), button.isBottomRightRounded());
    clickFlash.setBounds (button.getBounds());

    // The white click flash may have left it over a panel's button.
    if (clickFlash.getParentComponent() != this)
    {
        if (auto* oldParent = clickFlash.getParentComponent())
            oldParent->removeChildComponent (&clickFlash);

        addAndMakeVisible (clickFlash);
    }

    clickFlash.toFront (false);
    clickFlash.startFlash (60, 260, 0.4f, 2);
}

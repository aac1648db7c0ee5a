// The A/B state menu and the state clipboard: real processors and editors in real windows, menus opened by
// real right clicks on "A" and "B" and items chosen by real clicks.
#include "GuiTestSupport.h"
#include "editor/PluginEditor.h"
#include "editor/StateClipboard.h"
#include "toolkit/QelUiTicker.h"
#include "toolkit/dialog/ConfirmContent.h"
#include "toolkit/dialog/EmbeddedDialogHost.h"
#include "toolkit/dialog/PresetNameContent.h"
#include "toolkit/dialog/QelStateMenu.h"

#include <functional>
#include <memory>
#include <thread>

namespace
{
    using Editor = PivraAudioProcessorEditor;
    using QelDialog::QelStateMenu;
    using CalloutPointer = juce::Component::SafePointer<juce::CallOutBox>;

    enum Item { copyAcross, copyItem, pasteItem, resetItem };

    std::atomic<juce::uint32> processorTime { 1000 };
    juce::uint32 processorClock() noexcept { return processorTime.load(); }

    // The editor inside a host's view, so that it can close while the window still shows.
    struct HostView final : juce::Component
    {
        // Owns the editor through a unique_ptr, so closeEditor can destroy the editor while this
        // view and its window stay on screen. The cast result is dereferenced straight away, so
        // createEditor must return this editor type.
        explicit HostView (PivraAudioProcessor& processor) : editor (dynamic_cast<Editor*> (processor.createEditor()))
        {
            // The view takes the editor's own fixed size, so the editor fills the view at its
            // origin.
            setSize (Editor::editorWidth, Editor::editorHeight);
            addAndMakeVisible (*editor);
        }

        std::unique_ptr<Editor> editor;
    };

    // One plug-in instance with its view open in a window.
    struct Instance
    {
        // The fake clock is installed before prepareToPlay, so every timestamp the processor takes
        // comes from processorTime. The editor is created only after the processor is prepared,
        // and it takes the keyboard focus once it is in a window. The final pump lets the first
        // layout and paint run before the test starts.
        Instance()
        {
            processor->setMillisecondClock (&processorClock);
            processor->setRateAndBufferSizeDetails (48000.0, 256);
            processor->prepareToPlay (48000.0, 256);
            view = std::make_unique<HostView> (*processor);
            window = std::make_unique<GuiTest::TestWindow> (*view);
            editor().grabKeyboardFocus();
            GuiTest::pump (30);
        }

        // Teardown runs in a fixed order. Open menus are dismissed while the editor still exists,
        // and the loop waits up to 1000 pumps for every fading state call-out to finish. Then the
        // editor is destroyed, then the window, then the view, and the processor's resources are
        // released last. The null check skips the dismissal when a test has already called
        // closeEditor.
        ~Instance()
        {
            if (view != nullptr && view->editor != nullptr)
            {
                editor().dismissPresetMenu();
                editor().dismissStateMenu();
                GuiTest::pumpUntil ([this] { return editor().fadingStateCallouts.isEmpty(); }, 1000);
            }

            closeEditor();
            window->leave();
            window.reset();
            view.reset();
            processor->releaseResources();
        }

        Editor& editor() { return *view->editor; }
        void closeEditor() { view->editor.reset(); }

        // Slot 0 means "A"; any other number means "B".
        BarButton& slotButton (int slot) { return slot == 0 ? editor().slotAButton : editor().slotBButton; }

        // Returns the QelStateMenu that is a direct child of the current state call-out. It
        // returns nullptr when no call-out is open or the box has no such child.
        QelStateMenu* menu()
        {
            if (auto* box = editor().stateCallout.getComponent())
                for (auto* child : box->getChildren())
                    if (auto* found = dynamic_cast<QelStateMenu*> (child))
                        return found;

            return nullptr;
        }

        // Item indices are child indices of the menu, in the order copy across, copy, paste,
        // reset. The caller must have a menu open, because menu() is dereferenced without a check.
        BarButton& item (int index) { return *dynamic_cast<BarButton*> (menu()->getChildComponent (index)); }

        // The right click lands on the centre of the slot button, converted into the editor's
        // coordinates. It does not wait for the call-out to appear or finish fading in.
        void rightClick (int slot)
        {
            auto& button = slotButton (slot);
            window->click (editor().getLocalPoint (&button, button.getLocalBounds().getCentre()),
                           juce::ModifierKeys::rightButtonModifier);
            GuiTest::pump (30);
        }

        // Waits until the menu exists and its call-out's alpha has reached 1, so later clicks hit
        // a fully faded-in menu. As a gtest ASSERT inside a helper, a failure here only returns
        // from openMenu, not from the calling test.
        void openMenu (int slot)
        {
            rightClick (slot);
            ASSERT_TRUE (GuiTest::pumpUntil ([this] { return menu() != nullptr && editor().stateCallout->getAlpha() >= 1.0f; }));
        }

        // A successful choice is detected by the state call-out becoming null, meaning the click
        // closed the menu. The extra pumps then let the chosen action's effects settle.
        void choose (int index)
        {
            auto& target = item (index);
            window->click (editor().getLocalPoint (&target, target.getLocalBounds().getCentre()));
            ASSERT_TRUE (GuiTest::pumpUntil ([this] { return editor().stateCallout == nullptr; }));
            GuiTest::pump (20);
        }

        // Reads the parameter's plain value straight from its raw atomic, not the normalised 0..1
        // value.
        float value (const char* id) { return processor->parameters.getRawParameterValue (id)->load(); }

        // The plain value is converted into the parameter's 0..1 range before the host-style set.
        void set (const char* id, float plain)
        {
            auto& p = *processor->parameters.getParameter (id);
            p.setValueNotifyingHost (p.convertTo0to1 (plain));
        }

        // A user edit after the hold-off of the last slot operation, so it counts as a change.
        void edit (const char* id, float plain)
        {
            // Advancing the shared clock by 1000 ms first puts this edit past the hold-off.
            processorTime += 1000;
            set (id, plain);
            GuiTest::pump (20);
        }

        // Moves the clock on without an edit, so a slot switch or operation that just happened is
        // followed by a full hold-off before the next step.
        void settle()
        {
            processorTime += 1000;
            GuiTest::pump (30);
        }

        // Slot B holds "User/Bee" with inGain 3 as its baseline and outGain -6 as its change; A stays active.
        void prepareSlotB()
        {
            // The order matters. inGain is edited before the path is named, so it becomes part of
            // the baseline. outGain is edited after, so it counts as B's change. Switching back
            // leaves A active.
            processor->switchToSlotB();
            settle();
            edit (ParameterIds::inGainDb, 3.0f);
            processor->setSlotPresetPath (1, "User/Bee");
            edit (ParameterIds::outGainDb, -6.0f);
            processor->switchToSlotA();
            settle();
        }

        std::unique_ptr<PivraAudioProcessor> processor = std::make_unique<PivraAudioProcessor>();
        std::unique_ptr<HostView> view;
        std::unique_ptr<GuiTest::TestWindow> window;
    };

    // Copies the slot's stored baseline into an array, so two slots or two instances can be
    // compared with ==.
    juce::Array<float> baselineOf (PivraAudioProcessor& p, int slot)
    {
        juce::Array<float> values;
        p.getSlotBaseline (slot, values);
        return values;
    }

    // The clipboard is one shared object reached through getStateClipboard, and it outlives
    // processor instances. Every field is reset under its lock. SetUp and TearDown both call this,
    // so no test sees another test's clipboard.
    void clearClipboard()
    {
        auto& clipboard = getStateClipboard();
        const juce::ScopedLock lock (clipboard.lock);
        clipboard.state = juce::MemoryBlock();
        clipboard.presetPath = {};
        clipboard.dirty = clipboard.hasBaseline = false;
        clipboard.baseline.clear();
    }

    // Sets only the state bytes and the path. The dirty flag and baseline keep whatever values
    // they had, which after the fixture's SetUp are the cleared ones.
    void putOnClipboard (const juce::MemoryBlock& state)
    {
        auto& clipboard = getStateClipboard();
        const juce::ScopedLock lock (clipboard.lock);
        clipboard.state = juce::MemoryBlock (state);
        clipboard.presetPath = "User/Other";
    }

    // Converts XML text into the framework's binary XML form. The parse result is dereferenced, so
    // the text must be well-formed.
    juce::MemoryBlock binaryXmlOf (const juce::String& xmlText)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
        return block;
    }

    class EditorStateMenu : public GuiTestCase
    {
    protected:
        void SetUp() override
        {
            GuiTestCase::SetUp();
            // Clears the clipboard after the base setup, so each test starts with nothing copied.
            clearClipboard();
        }

        void TearDown() override
        {
            clearClipboard();
            GuiTestCase::TearDown();
        }
    };
}

//==============================================================================
TEST_F (EditorStateMenu, RightClickOpensTheSlotsMenuBesideItsButton)
{
    Instance instance;

    // Each slot's first menu row names the copy direction from that slot to the other.
    for (const auto& [slot, firstCaption] : { std::pair { 0, "Copy A to B" }, std::pair { 1, "Copy B to A" } })
    {
        SCOPED_TRACE (slot);
        instance.openMenu (slot);
        auto* menu = instance.menu();
        ASSERT_NE (menu, nullptr);

        const char* captions[] { firstCaption, "Copy state", "Paste state", "Reset to default" };
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (instance.item (i).getButtonText(), captions[i]);

        EXPECT_EQ (menu->getWidth(), 160);
        EXPECT_EQ (menu->getHeight(), 128);
        EXPECT_FALSE (instance.item (pasteItem).isEnabled()); // nothing copied yet
        EXPECT_EQ (&instance.editor().stateCallout->getLookAndFeel(), instance.editor().calloutLookAndFeel.get());

        // Beside its button, and a click outside closes it as the framework does.
        const auto box = instance.editor().stateCallout->getBoundsInParent();
        // The call-out's centre must lie within 120 px horizontally of the button that opened it.
        EXPECT_LT (std::abs (box.getCentreX() - instance.slotButton (slot).getBounds().getCentreX()), 120);
        // This point is expected to fall outside the call-out, so the click dismisses it.
        instance.window->click ({ 100, 300 });
        ASSERT_TRUE (GuiTest::pumpUntil ([&] { return instance.editor().stateCallout == nullptr; }));
        // Lets the fade-out finish before the next slot's menu is opened.
        GuiTest::pump (200);
    }
}

TEST_F (EditorStateMenu, PasteIsEnabledOnlyWithACompatibleClipboard)
{
    Instance instance;

    struct Case { const char* what; std::function<void()> fill; bool enabled; };
    // Only the last case puts a real copied slot on the clipboard. "Another tree type" is valid
    // binary XML whose root tag is not this processor's, so it tests the tree-type check rather
    // than the parse.
    const Case cases[] {
        { "empty", [] { clearClipboard(); }, false },
        { "not binary XML", [] { putOnClipboard (juce::MemoryBlock ("garbage", 7)); }, false },
        { "another tree type", [] { putOnClipboard (binaryXmlOf ("<OtherParams><PARAM id=\"inGainDb\" value=\"1\"/></OtherParams>")); }, false },
        { "a copied slot", [&instance] { instance.editor().copyStateToClipboard (1); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.fill();
        instance.openMenu (0);
        EXPECT_EQ (instance.item (pasteItem).isEnabled(), c.enabled);

        // A paste that slips past the menu still refuses what the slot cannot take.
        if (! c.enabled)
            EXPECT_FALSE (instance.editor().pasteStateFromClipboard (0));

        // Each case closes its menu and waits out the fade, so the next openMenu starts from no
        // call-out.
        instance.editor().dismissStateMenu();
        GuiTest::pump (200);
    }
}

TEST_F (EditorStateMenu, CopyBToATakesStateNameChangedMarkAndBaselineAndFlashesA)
{
    Instance instance;
    auto& p = *instance.processor;
    instance.prepareSlotB();

    p.switchToSlotB();
    instance.settle();
    // The display text is recorded for B and checked to differ on A. A later match therefore
    // proves the copy changed A's display.
    const auto shownForB = instance.editor().presetDisplayButton.getButtonText();
    p.switchToSlotA();
    instance.settle();
    ASSERT_NE (instance.editor().presetDisplayButton.getButtonText(), shownForB);

    // The menu of "B" is used, so its copy-across item is "Copy B to A".
    instance.openMenu (1);
    instance.choose (copyAcross);

    EXPECT_EQ (p.getSlotPresetPath (0), "User/Bee");
    EXPECT_TRUE (p.isSlotDirty (0));
    EXPECT_EQ (baselineOf (p, 0), baselineOf (p, 1));
    EXPECT_FLOAT_EQ (instance.value (ParameterIds::inGainDb), 3.0f);
    EXPECT_FLOAT_EQ (instance.value (ParameterIds::outGainDb), -6.0f);
    EXPECT_EQ (instance.editor().presetDisplayButton.getButtonText(), shownForB);

    // The red flash stands over "A", the slot that changed, for two passes.
    auto& flash = instance.editor().clickFlash;
    EXPECT_EQ (flash.getParentComponent(), &instance.editor());
    EXPECT_EQ (flash.getBounds(), instance.editor().slotAButton.getBounds());
    EXPECT_TRUE (flash.isVisible());
    // Requires at least one flash pass still due, counting a phase of 0 as one more pass.
    EXPECT_GE (flash.passesLeft + (flash.phase == 0 ? 1 : 0), 1);
}

TEST_F (EditorStateMenu, ResetOfTheActiveAndOfTheInactiveSlot)
{
    // A fresh instance is built for each slot reset, so the two runs share no state.
    for (const auto resetSlot : { 0, 1 })
    {
        SCOPED_TRACE (resetSlot);
        Instance instance;
        auto& p = *instance.processor;
        instance.prepareSlotB();

        // A carries a change of its own.
        instance.edit (ParameterIds::outGainDb, -3.0f);
        // A's name is set between two edits, so the inGain 2 edit after it makes A dirty against
        // its baseline.
        p.setSlotPresetPath (0, "User/Ay");
        instance.edit (ParameterIds::inGainDb, 2.0f);
        ASSERT_TRUE (p.isSlotDirty (0));

        instance.openMenu (resetSlot);
        instance.choose (resetItem);

        // Resetting either slot gives it the default preset path and clears its changed mark. The
        // flash marks the slot that was reset.
        EXPECT_EQ (p.getSlotPresetPath (resetSlot), "Factory/Default");
        EXPECT_FALSE (p.isSlotDirty (resetSlot));
        EXPECT_EQ (instance.editor().clickFlash.getBounds(), instance.slotButton (resetSlot).getBounds());

        if (resetSlot == 0)
        {
            // The live controls take the defaults.
            EXPECT_FLOAT_EQ (instance.value (ParameterIds::inGainDb), 0.0f);
            EXPECT_FLOAT_EQ (instance.value (ParameterIds::outGainDb), 0.0f);
            EXPECT_TRUE (instance.editor().presetDisplayButton.getButtonText().contains ("Default"));
        }
        else
        {
            // The active slot keeps what it had; B's defaults show once it is entered.
            EXPECT_FLOAT_EQ (instance.value (ParameterIds::inGainDb), 2.0f);
            EXPECT_EQ (p.getSlotPresetPath (0), "User/Ay");
            // Entering B after a settle shows the defaults that the reset stored for the inactive
            // slot.
            p.switchToSlotB();
            instance.settle();
            EXPECT_FLOAT_EQ (instance.value (ParameterIds::inGainDb), 0.0f);
            EXPECT_FLOAT_EQ (instance.value (ParameterIds::outGainDb), 0.0f);
        }
    }
}

TEST_F (EditorStateMenu, ClipboardCarriesASlotToAnotherInstanceAndOutlivesTheFirst)
{
    // The first instance is held by unique_ptr, so it can be destroyed before the paste. This
    // proves the clipboard does not depend on the instance that filled it.
    auto first = std::make_unique<Instance>();
    first->prepareSlotB();
    const auto baselineOfB = baselineOf (*first->processor, 1);

    first->openMenu (1);
    first->choose (copyItem);
    EXPECT_EQ (first->editor().clickFlash.getBounds(), first->editor().slotBButton.getBounds());
    first.reset();

    Instance second;
    auto& p = *second.processor;

    // The display names only presets that exist.
    const auto beeFile = p.presetManager->getPresetRoot().getChildFile ("User/Bee.qel");
    beeFile.getParentDirectory().createDirectory();
    ASSERT_TRUE (beeFile.replaceWithText ("<PivraParams/>"));
    second.openMenu (0);
    ASSERT_TRUE (second.item (pasteItem).isEnabled());
    second.choose (pasteItem);

    EXPECT_EQ (p.getSlotPresetPath (0), "User/Bee");
    EXPECT_TRUE (p.isSlotDirty (0));
    // The pasted slot takes over B's baseline as it was before the copy, as well as its values and
    // its changed mark.
    EXPECT_EQ (baselineOf (p, 0), baselineOfB);
    EXPECT_FLOAT_EQ (second.value (ParameterIds::inGainDb), 3.0f);
    EXPECT_FLOAT_EQ (second.value (ParameterIds::outGainDb), -6.0f);
    EXPECT_EQ (second.editor().presetDisplayButton.getButtonText(), " Bee * ");
    EXPECT_EQ (second.editor().clickFlash.getBounds(), second.editor().slotAButton.getBounds());
    beeFile.deleteFile();
}

// A slot with a blank name is copied under the default one.
TEST_F (EditorStateMenu, BlankPresetPathIsCopiedAsTheDefault)
{
    Instance instance;
    // A path of only spaces is stored directly, bypassing whatever checks setSlotPresetPath might
    // make.
    instance.processor->storeSlotPresetPath (1, "   ");
    ASSERT_TRUE (instance.editor().copyStateToClipboard (1));

    auto& clipboard = getStateClipboard();
    // The clipboard is read under its own lock, the same lock its writers hold.
    const juce::ScopedLock lock (clipboard.lock);
    EXPECT_EQ (clipboard.presetPath, "Factory/Default");
}

// The right click on "B" first closes the menu of "A". Closing the editor straight after the swap must leave
// no call-out that still reports to the freed editor (ASan sees it when the old box is deleted).
TEST_F (EditorStateMenu, MenuOfTheOtherSlotReplacesTheOpenOneAndTheEditorCanCloseRightAfter)
{
    // Each run uses a fresh instance. One run closes the editor right after the swap; the other
    // lets the swap finish with the editor alive.
    for (const auto closeAtOnce : { false, true })
    {
        SCOPED_TRACE (closeAtOnce);
        Instance instance;
        instance.openMenu (0);
        // A SafePointer becomes null once the component it watches is deleted. That is how the old
        // box's deletion is observed.
        const CalloutPointer first (instance.editor().stateCallout);

        instance.rightClick (1);
        ASSERT_NE (instance.menu(), nullptr);
        EXPECT_EQ (instance.item (copyAcross).getButtonText(), "Copy B to A");
        EXPECT_NE (instance.editor().stateCallout.getComponent(), first.getComponent());
        // Right after the swap the old box may already be deleted, or merely hidden while it waits
        // to be deleted.
        EXPECT_TRUE (first == nullptr || ! first->isVisible());

        if (closeAtOnce)
        {
            instance.closeEditor();
            GuiTest::pump (300);
            EXPECT_EQ (first.getComponent(), nullptr);
        }
        else
        {
            GuiTest::pump (300);
            EXPECT_EQ (first.getComponent(), nullptr);
            EXPECT_NE (instance.menu(), nullptr);
        }
    }
}

TEST_F (EditorStateMenu, DismissalFromAnotherThreadRunsOnTheMessageThread)
{
    Instance instance;
    instance.openMenu (0);
    const CalloutPointer box (instance.editor().stateCallout);

    // The dismissal is called on a worker thread and joined before the check. A call-out that is
    // still present afterwards shows the worker did no component work itself.
    std::thread worker ([&instance] { instance.editor().dismissStateMenu(); });
    worker.join();
    EXPECT_NE (instance.editor().stateCallout.getComponent(), nullptr); // nothing done off the message thread

    // The dismissal posted to the message thread then removes the box within 1000 pumps.
    ASSERT_TRUE (GuiTest::pumpUntil ([&] { return box == nullptr; }, 1000));
    EXPECT_EQ (instance.editor().stateCallout.getComponent(), nullptr);

    // While the editor is being destroyed a worker's call posts nothing.
    instance.openMenu (1);
    // The flag is set by hand to simulate destruction. It is cleared again afterwards, so the
    // Instance destructor can dismiss the menu normally.
    instance.editor().beingDestroyed = true;
    std::thread late ([&instance] { instance.editor().dismissStateMenu(); });
    late.join();
    GuiTest::pump (100);
    EXPECT_NE (instance.menu(), nullptr);
    instance.editor().beingDestroyed = false;
}

// A host saving on its own thread while the editor pastes sees the slot before the paste or after it: never
// the pasted values under the old name.
TEST_F (EditorStateMenu, HostSaveDuringPastesNeverSeesAHalfAppliedPaste)
{
    Instance instance;
    auto& p = *instance.processor;
    instance.prepareSlotB();
    // The clipboard now holds B: inGain 3 under "User/Bee".
    ASSERT_TRUE (instance.editor().copyStateToClipboard (1)); // inGain 3 as "User/Bee"

    std::atomic<bool> stop { false };
    std::atomic<int> mixed { 0 }, saves { 0 };

    // The host thread saves repeatedly until stopped. It decodes slot A from each save and checks
    // that the value and the name agree.
    std::thread host ([&]
    {
        while (! stop)
        {
            juce::MemoryBlock saved;
            p.getStateInformation (saved);
            ++saves;

            // Slot A as saved: 3 dB only ever under "User/Bee".
            if (auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize())))
            {
                juce::MemoryBlock blob;
                // Slot A's parameters sit in the STATE_A child as base64 text of binary XML. They
                // are decoded in two steps.
                blob.fromBase64Encoding (xml->getChildElementAllSubText ("STATE_A", {}));
                auto params = juce::AudioProcessor::getXmlFromBinary (blob.getData(), static_cast<int> (blob.getSize()));
                auto* inGain = params != nullptr ? params->getChildByAttribute ("id", ParameterIds::inGainDb) : nullptr;
                const auto pasted = inGain != nullptr && std::abs (inGain->getDoubleAttribute ("value") - 3.0) < 1.0e-3;
                const auto named = xml->getStringAttribute ("presetAPath") == "User/Bee";

                // A save in which the pasted value and the pasted name disagree is a half-applied
                // paste.
                if (pasted != named)
                    ++mixed;
            }
        }
    });

    // Each round resets A to "User/Other" with inGain 0 under the processor's slot-operation lock,
    // so a save never sees the reset half done. Each paste then changes both the name and the
    // value again.
    for (int i = 0; i < 300; ++i)
    {
        {
            const juce::ScopedLock operation (p.getSlotOperationLock());
            p.storeSlotPresetPath (0, "User/Other");
            instance.set (ParameterIds::inGainDb, 0.0f);
        }

        ASSERT_TRUE (instance.editor().pasteStateFromClipboard (0));
    }

    // The host thread is stopped and joined before its counters are read. Requiring at least one
    // save ensures the check actually ran.
    stop = true;
    host.join();
    EXPECT_GT (saves.load(), 0);
    EXPECT_EQ (mixed.load(), 0);
}

//==============================================================================
// Closing the view with something open: nothing is delivered, nothing is written, nothing is left behind.
TEST_F (EditorStateMenu, ClosingWithAnythingOpenDeliversNothing)
{
    struct Case { const char* what; std::function<void (Instance&)> open; };

    // Resolves the preset root for whichever instance a case is handed.
    const auto presetRoot = [] (Instance& i) { return i.processor->presetManager->getPresetRoot(); };

    const Case cases[] {
        { "preset call-out", [] (Instance& i)
          {
              i.window->click (i.editor().getLocalPoint (&i.editor().presetDisplayButton, i.editor().presetDisplayButton.getLocalBounds().getCentre()));
              ASSERT_TRUE (GuiTest::pumpUntil ([&] { return i.editor().presetCallout != nullptr; }));
          } },
        { "state menu shown", [] (Instance& i) { i.openMenu (0); } },
        { "state menu mid-fade-in", [] (Instance& i)
          {
              // No wait follows the right click, so the new menu is caught while its alpha is
              // still below 1.
              i.rightClick (1);
              ASSERT_NE (i.menu(), nullptr);
              ASSERT_LT (i.editor().stateCallout->getAlpha(), 1.0f);
          } },
        { "state menu mid-fade-out", [] (Instance& i)
          {
              i.openMenu (0);
              // Dismissing an open menu moves its call-out into the fading list, where it waits
              // out its fade.
              i.editor().dismissStateMenu();
              ASSERT_FALSE (i.editor().fadingStateCallouts.isEmpty());
          } },
        { "preset call-out over a fading state menu", [] (Instance& i)
          {
              i.openMenu (1);
              // Opening the preset menu while B's state menu is shown leaves the state menu fading
              // under the new call-out.
              i.editor().showPresetMenu();
              ASSERT_NE (i.editor().presetCallout.getComponent(), nullptr);
              ASSERT_FALSE (i.editor().fadingStateCallouts.isEmpty());
          } },
        { "name dialog with typed text", [] (Instance& i)
          {
              i.editor().promptSavePreset();
              GuiTest::pump (30);
              auto* host = dynamic_cast<QelDialog::EmbeddedDialogHost*> (i.editor().topDialogHost.getComponent());
              ASSERT_NE (host, nullptr);
              auto* content = dynamic_cast<QelDialog::PresetNameContent*> (host->getContent());
              ASSERT_NE (content, nullptr);
              content->textEditor.setText ("Closing Typed", false);
          } },
        { "overwrite question", [presetRoot] (Instance& i)
          {
              // A file already exists under the typed name, so the save's Return brings up the
              // overwrite question instead of writing.
              presetRoot (i).getChildFile ("User/Closing Kept.qel").replaceWithText ("<PivraParams/>");
              i.edit (ParameterIds::outGainDb, -4.0f);
              i.editor().promptSavePreset();
              GuiTest::pump (30);
              auto* host = dynamic_cast<QelDialog::EmbeddedDialogHost*> (i.editor().topDialogHost.getComponent());
              ASSERT_NE (host, nullptr);
              auto* content = dynamic_cast<QelDialog::PresetNameContent*> (host->getContent());
              ASSERT_NE (content, nullptr);
              // The text is set and Return is pressed only once the field holds the focus, so the
              // key reaches the dialog.
              ASSERT_TRUE (GuiTest::pumpUntil ([content] { return content->textEditor.hasKeyboardFocus (false); }));
              content->textEditor.setText ("Closing Kept", false);
              i.window->peer().handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
              ASSERT_TRUE (GuiTest::pumpUntil ([&]
              {
                  auto* top = dynamic_cast<QelDialog::EmbeddedDialogHost*> (i.editor().topDialogHost.getComponent());
                  auto* question = top != nullptr ? dynamic_cast<QelDialog::ConfirmContent*> (top->getContent()) : nullptr;
                  return question != nullptr && question->titleLabel.getText() == "Overwrite Preset";
              }));
          } },
        { "delete question", [presetRoot] (Instance& i)
          {
              presetRoot (i).getChildFile ("User/Closing Kept.qel").replaceWithText ("<PivraParams/>");
              i.processor->storeSlotPresetPath (0, "User/Closing Kept");
              i.editor().confirmDeletePreset();
              GuiTest::pump (30);
              auto* host = dynamic_cast<QelDialog::EmbeddedDialogHost*> (i.editor().topDialogHost.getComponent());
              auto* question = host != nullptr ? dynamic_cast<QelDialog::ConfirmContent*> (host->getContent()) : nullptr;
              ASSERT_NE (question, nullptr);
              ASSERT_EQ (question->titleLabel.getText(), "Delete Preset");
          } },
    };

    // Each case gets its own instance. Files, the kept file's bytes, A's path and inGain are
    // recorded after the case opens its UI, so only what closing does is measured.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Instance instance;
        const auto userFolder = presetRoot (instance).getChildFile ("User");
        userFolder.createDirectory();
        const auto kept = userFolder.getChildFile ("Closing Kept.qel");

        c.open (instance);
        const auto filesBefore = userFolder.findChildFiles (juce::File::findFiles, true).size();
        const auto keptBytes = kept.loadFileAsString();
        const auto pathBefore = instance.processor->getSlotPresetPath (0);
        const auto inGainBefore = instance.value (ParameterIds::inGainDb);

        // SafePointers to every call-out, including the fading ones, are collected before the
        // close. Each must then become null.
        juce::Array<CalloutPointer> callouts { instance.editor().presetCallout, instance.editor().stateCallout };
        for (const auto& fading : instance.editor().fadingStateCallouts)
            callouts.add (fading);

        instance.closeEditor();
        GuiTest::pump (400);

        for (const auto& box : callouts)
            EXPECT_EQ (box.getComponent(), nullptr);

        EXPECT_EQ (userFolder.findChildFiles (juce::File::findFiles, true).size(), filesBefore);
        EXPECT_EQ (kept.loadFileAsString(), keptBytes);
        EXPECT_FALSE (userFolder.getChildFile ("Closing Typed.qel").exists());
        EXPECT_EQ (instance.processor->getSlotPresetPath (0), pathBefore);
        EXPECT_FLOAT_EQ (instance.value (ParameterIds::inGainDb), inGainBefore);
        // No editor part may remain registered with the shared ticker once the editor is gone.
        EXPECT_EQ (QelUiTicker::getInstance().getNumClients(), 0);
        kept.deleteFile();
    }
}

//==============================================================================
TEST_F (EditorStateMenu, SnapshotOfTheMenuOverTheEditor)
{
    Instance instance;
    // Copying A first fills the clipboard, so B's menu is shot with its paste row enabled.
    instance.editor().copyStateToClipboard (0);
    instance.openMenu (1);
    GuiTest::pump (50);

    const auto image = GuiTest::saveSnapshot (*instance.view, "EditorStateMenu_menuOfB");
    ASSERT_TRUE (image.isValid());

    // The menu covers the editor under it: the paste row is not the background.
    const auto menuArea = instance.view->getLocalArea (instance.menu(), instance.menu()->getLocalBounds());
    EXPECT_TRUE (image.getBounds().contains (menuArea));
}

// The editor's keyboard shortcuts through its window: which key does what, and when keys are passed on (the
// shortcuts switched off, a text field or a dialog holding the keys, Ctrl, Alt or Cmd held).
#include "EditorKeyboardRig.h"
#include "GestureCounter.h"
#include "editor/PresetOrder.h"
#include "toolkit/InlineInputCapsule.h"
#include "toolkit/dialog/ConfirmDialog.h"

#include <sstream>

namespace
{
    enum class Effect
    {
        none, settings, slot, bypass, copy, menu, nextPreset, previousPreset, grit, expert
    };

    // What the shortcuts can change, seen from outside.
    struct Seen
    {
        // seen() overwrites every one of these fields, so the defaults only matter for a Seen
        // built some other way.
        bool settingsToggle = false, settingsPanel = false, slotA = true, bypass = false, grit = false, menu = false, expert = false;
        juce::String active, other;

        // The defaulted comparison checks every field member by member, including both path
        // strings; the test compares describe() strings instead, so a failure prints the whole
        // state.
        bool operator== (const Seen&) const = default;
    };

    // Renders each field into one line, so an EXPECT_EQ on two descriptions shows in its failure
    // message exactly which field differs; the bools print as 0 or 1 because no boolalpha is set.
    std::string describe (const Seen& s)
    {
        std::ostringstream out;
        out << "settings " << s.settingsToggle << "/" << s.settingsPanel << ", slotA " << s.slotA << ", bypass " << s.bypass
            << ", grit " << s.grit << ", menu " << s.menu << ", expert " << s.expert << ", active \"" << s.active
            << "\", other \"" << s.other << "\"";
        return out.str();
    }

    const auto shift = juce::ModifierKeys::shiftModifier;
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    const auto alt = juce::ModifierKeys::altModifier;

    // The key code is always the upper-case character, while the text character is c as given; an
    // upper-case c adds Shift. So letter ('I') is code 'I' with Shift and text 'I', and letter
    // ('i') is code 'I' with no modifier and text 'i'. Passed modifiers are ORed in, so letter
    // ('c', ctrl) is code 'C' with Ctrl and text 'c'.
    juce::KeyPress letter (char c, int modifiers = 0)
    {
        const auto upper = juce::CharacterFunctions::isUpperCase ((juce::juce_wchar) c);
        return { (int) juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) c),
                 juce::ModifierKeys (modifiers | (upper ? shift : 0)), (juce::juce_wchar) c };
    }

    // Arrow keys carry no text character, so the third field is 0 and only the code and modifiers
    // count.
    juce::KeyPress arrow (int keyCode, int modifiers) { return { keyCode, juce::ModifierKeys (modifiers), 0 }; }

    struct Row
    {
        const char* name;
        juce::KeyPress key;
        Effect effect;        // with the editor holding the keys and the shortcuts on
        bool textOrDialogKey; // Return: the text field's or the dialog's own
    };

    // Built once on first call as a function-local static. Most shortcut letters appear in both
    // cases to show Shift does not change them; 'p' appears only in lower case here. The unbound
    // keys and the Ctrl, Alt and Ctrl/Alt+Shift rows expect Effect::none, which checks that they
    // are passed on.
    const std::vector<Row>& rows()
    {
        static const std::vector<Row> table {
            { "i", letter ('i'), Effect::settings, false },
            { "I", letter ('I'), Effect::settings, false },
            { "a", letter ('a'), Effect::slot, false },
            { "A", letter ('A'), Effect::slot, false },
            { "b", letter ('b'), Effect::bypass, false },
            { "B", letter ('B'), Effect::bypass, false },
            { "c", letter ('c'), Effect::copy, false },
            { "C", letter ('C'), Effect::copy, false },
            { "p", letter ('p'), Effect::menu, false },
            { "m", letter ('m'), Effect::grit, false },
            { "M", letter ('M'), Effect::grit, false },
            { "g", letter ('g'), Effect::expert, false },
            { "G", letter ('G'), Effect::expert, false },
            { "Shift+Right", arrow (juce::KeyPress::rightKey, shift), Effect::nextPreset, false },
            { "Shift+Left", arrow (juce::KeyPress::leftKey, shift), Effect::previousPreset, false },
            { "Right", arrow (juce::KeyPress::rightKey, 0), Effect::none, false },
            { "Left", arrow (juce::KeyPress::leftKey, 0), Effect::none, false },
            { "x", letter ('x'), Effect::none, false },
            { "Space", { juce::KeyPress::spaceKey, {}, ' ' }, Effect::none, false },
            { "Return", { juce::KeyPress::returnKey, {}, 0 }, Effect::none, true },
            { "Ctrl+C", letter ('c', ctrl), Effect::none, false },
            { "Ctrl+B", letter ('b', ctrl), Effect::none, false },
            { "Alt+B", letter ('b', alt), Effect::none, false },
            { "Alt+A", letter ('a', alt), Effect::none, false },
            { "Ctrl+G", letter ('g', ctrl), Effect::none, false },
            { "Ctrl+Shift+Right", arrow (juce::KeyPress::rightKey, ctrl | shift), Effect::none, false },
            { "Alt+Shift+Left", arrow (juce::KeyPress::leftKey, alt | shift), Effect::none, false },
        };
        return table;
    }

    enum class Context
    {
        // The four situations the main test runs every row under.
        editorFocused, shortcutsOff, inlineEntry, dialogOpen
    };

    // Gives SCOPED_TRACE a readable label; the empty fallback is reached only for a value outside
    // the four enumerators.
    const char* nameOf (Context c)
    {
        switch (c)
        {
            case Context::editorFocused: return "editor focused";
            case Context::shortcutsOff:  return "shortcuts off";
            case Context::inlineEntry:   return "inline entry";
            case Context::dialogOpen:    return "dialog open";
        }

        return "";
    }

    class EditorShortcuts : public EditorKeyboardRig
    {
    protected:
        // Snapshot of everything a shortcut may change: widget states, the processor's atomic slot
        // flag, parameters treated as on above 0.5, whether a preset callout exists, and the
        // active and other slot paths.
        Seen seen()
        {
            Seen s;
            s.settingsToggle = editor->settingsToggleButton.getToggleState();
            s.settingsPanel = editor->settingsPanel.isVisible();
            s.slotA = processor->isStateA.load();
            s.bypass = value ("bypassOn") > 0.5f;
            s.grit = value ("grit") > 0.5f;
            s.menu = callout() != nullptr;
            s.expert = editor->expertPanelShown;
            s.active = activePath();
            s.other = otherPath();
            return s;
        }

        // Starts from the before-snapshot and applies the one change the effect should cause.
        // Fields the test cannot predict are copied from after, so the check covers only the rest.
        // Example: slotA true, active "X", other "Y" under Effect::slot gives slotA false, active
        // "Y", other "X".
        Seen expectedAfter (const Seen& before, Effect effect, const Seen& after)
        {
            auto e = before;

            switch (effect)
            {
                case Effect::none:     break;
                case Effect::settings: e.settingsToggle = ! e.settingsToggle; e.settingsPanel = ! e.settingsPanel; break;
                // Switching slots exchanges which path counts as active and which as other; grit
                // then follows the newly active slot, so it is taken from after.
                case Effect::slot:     e.slotA = ! e.slotA; std::swap (e.active, e.other); e.grit = after.grit; break;
                case Effect::bypass:   e.bypass = ! e.bypass; break;
                case Effect::copy:     e.other = e.active; break;
                case Effect::menu:     e.menu = ! e.menu; break;
                case Effect::grit:     e.grit = ! e.grit; break;
                case Effect::expert:   e.expert = ! e.expert; break;
                case Effect::nextPreset:
                case Effect::previousPreset:
                    // Steps one place forward or back through the editor's own preset order from
                    // the path that was active; the other slot's path is expected unchanged.
                    e.active = PresetOrder::stepFrom (editor->buildPresetStepOrder(), before.active,
                                                      effect == Effect::nextPreset ? 1 : -1);
                    e.grit = after.grit;   // whatever the loaded preset says
                    break;
            }

            return e;
        }

        // Back to a plain editor: panels closed, bypass off, the two slots on different presets (so a copy shows).
        void settle()
        {
            closeBrowser();

            for (auto* slider : { &editor->inGainSlider, &editor->outGainSlider })
                slider->dismissInlineEditor();

            // The command toggles, so it is sent only when the panel is open; sending it
            // regardless would open a closed panel.
            if (editor->settingsToggleButton.getToggleState())
                editor->handleCommandMessage (ShortcutCommand::toggleSettingsPanel);

            // The flag is cleared directly and the visibility then refreshed, so the flag and the
            // shown panel agree.
            editor->expertPanelShown = false;
            editor->updateExpertPanelVisibility();
            auto& bypass = *processor->parameters.getParameter ("bypassOn");
            // Bypass goes through the parameter with host notification, the same way the 'b' key
            // changes it.
            bypass.setValueNotifyingHost (0.0f);
            // Lets pending asynchronous UI updates run before the next snapshot.
            GuiTest::pump (30);
        }

        void closeBrowser()
        {
            // Dismissal only happens when a callout is open, and the wait is needed because the
            // callout disappears only after pumping.
            if (callout() != nullptr)
            {
                editor->dismissPresetMenu();
                ASSERT_TRUE (GuiTest::pumpUntil ([this] { return callout() == nullptr; }));
            }
        }

        void prepare (Context context)
        {
            closeBrowser();

            // With both slots on one path a copy would change nothing visible, so the active slot
            // steps one preset on to make the paths differ.
            if (activePath() == otherPath())
            {
                editor->stepPreset (1);
                GuiTest::pump (30);
            }

            // Set for every context, so the shortcutsOff setting never carries into the next
            // context.
            processor->uiShortcutsEnabled = context != Context::shortcutsOff;

            if (context == Context::inlineEntry)
            {
                // The capsule is reopened only when it is gone or has lost focus, since an earlier
                // row's key may have closed it.
                if (capsuleField() == nullptr || ! capsuleField()->hasKeyboardFocus (false))
                    openCapsule();
            }
            else if (context == Context::dialogOpen)
            {
                // Only one dialog is opened per context and reused by later rows; its result
                // callback ignores the answer.
                if (topConfirm() == nullptr)
                    QelDialog::showConfirmDialog (editor.get(), "Question", "Open while keys are pressed", "OK", "Cancel", [] (int) {});

                GuiTest::pump (30);
                ASSERT_NE (topConfirm(), nullptr);
            }
            else
            {
                // Outside a text field or dialog, the editor itself must hold focus for its key
                // handling to be reached.
                editor->grabKeyboardFocus();
                GuiTest::pump (10);
            }
        }

        juce::TextEditor* capsuleField()
        {
            // Null when the input gain slider has no inline capsule or it is not an
            // InlineInputCapsule.
            auto* capsule = dynamic_cast<InlineInputCapsule*> (editor->inGainSlider.getInlineCapsule());
            return capsule != nullptr ? &capsule->getTextEditor() : nullptr;
        }

        void openCapsule()
        {
            const auto centre = editor->getLocalPoint (&editor->inGainSlider, editor->inGainSlider.getLocalBounds().getCentre());
            // The x offset cycles -8, -4, 0, 4, 8 pixels by doubleClicks % 5; the first call
            // clicks at -8 and the sixth at -8 again.
            const auto p = centre.translated (-8 + 4 * (doubleClicks++ % 5), 0);
            const auto timeout = juce::MouseEvent::getDoubleClickTimeout();
            // A 10-second timeout makes the two clicks count as one double-click however long the
            // pumping between them takes; the old timeout is restored right after.
            juce::MouseEvent::setDoubleClickTimeout (10000);
            window->click (p);
            window->click (p);
            juce::MouseEvent::setDoubleClickTimeout (timeout);
            ASSERT_TRUE (GuiTest::pumpUntil ([this] { return capsuleField() != nullptr && capsuleField()->hasKeyboardFocus (false); }));
        }

        // Counts openCapsule calls and drives the click offset.
        int doubleClicks = 0;
    };
}

//==============================================================================
TEST_F (EditorShortcuts, EveryKeyInEveryContext)
{
    openEditor();

    for (const auto context : { Context::editorFocused, Context::shortcutsOff, Context::inlineEntry, Context::dialogOpen })
    {
        // Settled once per context, not per row, so state from earlier rows carries on; prepare
        // restores the per-row preconditions.
        settle();

        for (const auto& row : rows())
        {
            // Return belongs to the text field or dialog, so pressing it there would commit the
            // field or answer the dialog rather than test passing on.
            if (row.textOrDialogKey && (context == Context::inlineEntry || context == Context::dialogOpen))
                continue;

            prepare (context);
            SCOPED_TRACE (std::string (nameOf (context)) + ", key " + row.name);

            // Only with the editor focused does a row's own effect apply. With shortcuts off, the
            // expert key alone still acts; every other case expects no change.
            const auto effect = context == Context::editorFocused ? row.effect
                              : context == Context::shortcutsOff && row.effect == Effect::expert ? Effect::expert
                                                                                                 : Effect::none;
            const auto before = seen();
            // Whether the window reports the key as consumed.
            const auto used = key (row.key);
            const auto after = seen();
            EXPECT_EQ (describe (after), describe (expectedAfter (before, effect, after)));

            // A text field uses its keys itself; everywhere else the key is used exactly when it acted.
            if (context != Context::inlineEntry)
                EXPECT_EQ (used, effect != Effect::none);

            // The guard itself, for a host that hands the keys to the editor while a text field has focus.
            if (context == Context::inlineEntry)
            {
                // Calls the editor's handler directly while the field is focused: it must decline
                // the key and leave the state as it was.
                ASSERT_NE (capsuleField(), nullptr);
                EXPECT_FALSE (editor->keyPressed (row.key));
                EXPECT_EQ (describe (seen()), describe (after));
            }
        }

        // The dialog's own key still answers it.
        if (topDialog() != nullptr)
        {
            // Only the dialogOpen context leaves a dialog behind here; Escape must be consumed and
            // close it.
            EXPECT_TRUE (key (juce::KeyPress (juce::KeyPress::escapeKey)));
            EXPECT_EQ (topDialog(), nullptr);
        }
    }
}

TEST_F (EditorShortcuts, KeysActLikeTheirButtonsWithFlashesAndOneGesturePerPress)
{
    openEditor();
    // Counts the bypass parameter's gesture starts, ends and value changes from this point on.
    GestureCounter bypass (*processor->parameters.getParameter ("bypassOn"));
    GestureCounter grit (*processor->parameters.getParameter ("grit"));

    // Shift+Right: the step and the white flash over ">", as a click gives them.
    const auto order = editor->buildPresetStepOrder();
    // Expects the freshly opened editor on order[0], so one step lands on order[1].
    ASSERT_TRUE (key (arrow (juce::KeyPress::rightKey, shift)));
    EXPECT_EQ (activePath(), order[1]);
    EXPECT_TRUE (editor->clickFlash.isVisible());
    EXPECT_EQ (editor->clickFlash.getBounds(), editor->nextPresetButton.getBounds());

    // I: the "+" turns to "-" and the settings panel fades in, with the flash over the button.
    ASSERT_TRUE (key (letter ('i')));
    EXPECT_EQ (editor->settingsToggleButton.getButtonText(), "-");
    EXPECT_TRUE (editor->settingsPanel.isVisible());
    EXPECT_EQ (editor->clickFlash.getBounds(), editor->settingsToggleButton.getBounds());
    ASSERT_TRUE (key (letter ('I')));
    EXPECT_EQ (editor->settingsToggleButton.getButtonText(), "+");

    // B: one whole gesture per press, and the veil follows.
    ASSERT_TRUE (key (letter ('b')));
    // One press gives exactly one begin, one end and one value change.
    EXPECT_EQ (bypass.starts, 1);
    EXPECT_EQ (bypass.ends, 1);
    EXPECT_EQ (bypass.changes, 1);
    EXPECT_TRUE (GuiTest::pumpUntil ([this] { return editor->bypassDimShown; }));
    ASSERT_TRUE (key (letter ('B')));
    EXPECT_EQ (bypass.starts, 2);
    EXPECT_EQ (bypass.ends, 2);
    EXPECT_TRUE (GuiTest::pumpUntil ([this] { return ! editor->bypassDimShown; }));

    // M: one gesture, and the character flash over the grit button.
    const auto gritBefore = value ("grit");
    ASSERT_TRUE (key (letter ('m')));
    EXPECT_NE (value ("grit"), gritBefore);
    EXPECT_EQ (grit.starts, 1);
    EXPECT_EQ (grit.ends, 1);
    // The bounds check confirms that characterFlashes[4] is the one placed over the grit button.
    EXPECT_TRUE (editor->characterFlashes[4].isVisible());
    EXPECT_EQ (editor->characterFlashes[4].getBounds(), editor->gritButton.getBounds());

    // A: the slot buttons follow the switch; C then copies B's preset into A.
    ASSERT_TRUE (key (letter ('a')));
    // After 'a', slot B is active and only its button shows as selected.
    EXPECT_FALSE (processor->isStateA.load());
    EXPECT_TRUE (editor->slotBButton.isSelected());
    EXPECT_FALSE (editor->slotAButton.isSelected());
    ASSERT_TRUE (key (letter ('c')));
    // 'c' copies the active slot (B) into the other (A), so both slot paths match.
    EXPECT_EQ (processor->getSlotPresetPath (0), processor->getSlotPresetPath (1));
    // The slot that was written to (A) flashes.
    EXPECT_TRUE (editor->clickFlash.isVisible());
    EXPECT_EQ (editor->clickFlash.getBounds(), editor->slotAButton.getBounds());
}

TEST_F (EditorShortcuts, PClosingTheBrowserBlocksReopeningFor220Milliseconds)
{
    // The manual clock makes the 219 and 220 millisecond steps exact.
    GuiTest::ManualClock clock;
    openEditor();

    ASSERT_TRUE (key (letter ('p')));
    ASSERT_NE (callout(), nullptr);
    // The second 'p' is consumed and closes the browser it opened.
    EXPECT_TRUE (key (letter ('p')));
    ASSERT_TRUE (GuiTest::pumpUntil ([this] { return callout() == nullptr; }));

    clock.advance (219);
    // At 219 ms after closing, 'P' is still consumed but does not reopen the browser.
    EXPECT_TRUE (key (letter ('P')));
    EXPECT_EQ (callout(), nullptr);

    clock.advance (1);
    // At exactly 220 ms the block has ended and the browser opens again.
    EXPECT_TRUE (key (letter ('P')));
    EXPECT_NE (callout(), nullptr);
}

TEST_F (EditorShortcuts, KeysPressedUnderTheDeleteQuestionLeaveTheAskedAboutPresetInPlace)
{
    const auto asked = writeUserPreset ("Kx One", -3.0);
    // A second user preset that must survive deleting the first.
    const auto neighbour = writeUserPreset ("Kx Two", -5.0);
    openEditor();
    ASSERT_TRUE (editor->loadPresetByName ("User/Kx One"));
    GuiTest::pump (30);

    // Opens the delete question for the loaded preset.
    editor->confirmDeletePreset();
    GuiTest::pump (30);
    ASSERT_NE (topConfirm(), nullptr);

    // The step, slot and bypass keys all pass the open question by.
    for (const auto& k : { arrow (juce::KeyPress::rightKey, shift), arrow (juce::KeyPress::leftKey, shift), letter ('a'),
                           letter ('b'), letter ('c'), letter ('g'), letter ('p') })
        EXPECT_FALSE (key (k)) << k.getTextDescription();

    // None of the passed-by keys acted: slot A is still active, the asked-about preset stays
    // loaded, no browser opened and the question is still up.
    EXPECT_TRUE (processor->isStateA.load());
    EXPECT_EQ (activePath(), "User/Kx One");
    EXPECT_EQ (callout(), nullptr);
    ASSERT_NE (topConfirm(), nullptr);

    // Confirming deletes only the asked-about file.
    click (topConfirm()->confirmButton);
    EXPECT_EQ (topDialog(), nullptr);
    EXPECT_FALSE (asked.exists());
    EXPECT_TRUE (neighbour.existsAsFile());
    // After deletion the active slot falls back to the factory default.
    EXPECT_EQ (activePath(), "Factory/Default");
}

// Text entries hold the keys from the moment they open until they close, with real X focus: when the click that
// opens one is also the click that gives the plug-in's window its focus (as hosts not built on the framework do),
// and while the host automates and the editor restacks its layers. Letters typed into an entry are never
// shortcuts, and nothing reaches a parameter before Return.
#include "EditorKeyboardRig.h"
#include "GestureCounter.h"
#include "toolkit/InlineInputCapsule.h"
#include "toolkit/QelUiTicker.h"

#include <cmath>
#include <functional>

namespace
{
    enum class Entry
    {
        inCapsule, outCapsule, releaseKnob, highPassKnob
    };

    struct EntryRow
    {
        const char* name;
        Entry entry;
        const char* parameterId;
        const char* firstHalf;   // typed before the host acts
        const char* secondHalf;  // typed after
        float expected;
    };

    // What a shortcut could change, seen from outside.
    struct Seen
    {
        bool bypass = false, grit = false, slotA = true, expert = false, menu = false, settings = false;

        bool operator== (const Seen&) const = default;
    };

    std::ostream& operator<< (std::ostream& out, const Seen& s)
    {
        return out << "bypass " << s.bypass << ", grit " << s.grit << ", slotA " << s.slotA << ", expert " << s.expert
                   << ", menu " << s.menu << ", settings " << s.settings;
    }

    // Letters that are shortcuts with the editor holding the keys: expert panel, bypass, grit, slot, browser.
    constexpr const char* shortcutLetters = "gbmap";

    // A window of the host's beside the plug-in's, to take the X focus away from it.
    struct HostWindow
    {
        HostWindow()
        {
            component.setBounds (1040, 620, 120, 80);
            component.addToDesktop (0);
            component.setVisible (true);
            GuiTest::pumpUntil ([this] { return component.isShowing() && component.getPeer() != nullptr; });
        }

        ~HostWindow() { component.removeFromDesktop(); }

        juce::Component component;
    };

    class EditorTextEntryKeys : public EditorKeyboardRig
    {
    protected:
        void TearDown() override
        {
            EditorKeyboardRig::TearDown();
            wrapper.reset();
            hostWindow.reset();
        }

        static juce::String windowId (juce::Component& c)
        {
            return juce::String ((juce::uint64) (juce::pointer_sized_uint) c.getPeer()->getNativeHandle());
        }

        void freshEditor (bool settingsOpen)
        {
            closeEditor();

            if (hostWindow == nullptr)
                hostWindow = std::make_unique<HostWindow>();

            processor = std::make_unique<PivraAudioProcessor>();

            // A host's window holds the editor inside a component of the plug-in wrapper's, as here.
            editor.reset (dynamic_cast<Editor*> (processor->createEditor()));
            ASSERT_NE (editor, nullptr);
            wrapper = std::make_unique<juce::Component>();
            wrapper->setSize (editor->getWidth(), editor->getHeight());
            wrapper->addAndMakeVisible (*editor);
            window = std::make_unique<GuiTest::TestWindow> (*wrapper);
            editor->grabKeyboardFocus();

            if (settingsOpen)
            {
                editor->handleCommandMessage (ShortcutCommand::toggleSettingsPanel);
                ASSERT_TRUE (GuiTest::pumpUntil ([this] { return editor->inputHpfKnob.isShowing(); }));
            }

            ASSERT_TRUE (GuiTest::runXdotool ({ "windowfocus", windowId (*editor) }));
            parkPointer();
            ASSERT_TRUE (editor->hasKeyboardFocus (true));
        }

        // The pointer to a corner of the editor where nothing is hovered, whatever the last row clicked.
        void parkPointer()
        {
            const auto target = editor->localPointToGlobal (juce::Point<int> (8, editor->getHeight() - 8));
            ASSERT_TRUE (GuiTest::runXdotool ({ "mousemove", juce::String (target.x), juce::String (target.y) }));
        }

        // The host's other window takes the X focus: the plug-in's window and the editor lose it.
        void focusHostWindow()
        {
            ASSERT_TRUE (GuiTest::runXdotool ({ "windowfocus", windowId (hostWindow->component) }));
            ASSERT_FALSE (editor->hasKeyboardFocus (true));
        }

        void pointerTo (juce::Component& c, juce::Point<int> local)
        {
            const auto target = c.localPointToGlobal (local);
            ASSERT_TRUE (GuiTest::runXdotool ({ "mousemove", juce::String (target.x), juce::String (target.y) }));
        }

        // Real clicks at a point, all queued before the window handles the first: a window without the focus
        // takes it on the first press, and its focus-in arrives after the clicks' handlers have run.
        void clicksAt (juce::Component& c, juce::Point<int> local, int count)
        {
            pointerTo (c, local);
            ASSERT_TRUE (GuiTest::runXdotool ({ "click", "--repeat", juce::String (count), "--delay", "60", "1" }, false));
        }

        void type (const juce::String& text) { ASSERT_TRUE (GuiTest::runXdotool ({ "type", "--delay", "30", "--", text })); }

        void keys (const juce::String& name, int times)
        {
            juce::StringArray arguments { "key", "--delay", "30" };

            for (int i = 0; i < times; ++i)
                arguments.add (name);

            ASSERT_TRUE (GuiTest::runXdotool (arguments));
        }

        InteractiveSlider& sliderOf (Entry entry)
        {
            switch (entry)
            {
                case Entry::inCapsule:    return editor->inGainSlider;
                case Entry::outCapsule:   return editor->outGainSlider;
                case Entry::releaseKnob:  return editor->releaseKnob;
                case Entry::highPassKnob: return editor->inputHpfKnob;
            }

            return editor->inGainSlider;
        }

        // The open entry's field: the capsule's, or the edit label's across a knob.
        static juce::TextEditor* fieldOf (InteractiveSlider& slider)
        {
            if (auto* capsule = dynamic_cast<InlineInputCapsule*> (slider.getInlineCapsule()))
                return capsule->getState() != InlineInputCapsule::closing ? &capsule->getTextEditor() : nullptr;

            for (auto* child : slider.getChildren())
                if (auto* label = dynamic_cast<InteractiveSlider::InlineEditLabel*> (child))
                    return label->getCurrentTextEditor();

            return nullptr;
        }

        void openEntry (Entry entry)
        {
            auto& slider = sliderOf (entry);
            clicksAt (slider, slider.getLocalBounds().getCentre(), 2);

            ASSERT_TRUE (GuiTest::pumpUntil ([&slider] { return fieldOf (slider) != nullptr; }));
        }

        Seen seen()
        {
            return { value ("bypassOn") > 0.5f, value ("grit") > 0.5f, processor->isStateA.load(), editor->expertPanelShown,
                     callout() != nullptr, editor->settingsPanel.isVisible() };
        }

        // Shortcut letters typed into the open field land there and change nothing else; then they are erased.
        void lettersLandInTheField (juce::TextEditor& field)
        {
            const auto before = seen();
            const auto expected = field.getText() + shortcutLetters;
            type (shortcutLetters);
            EXPECT_TRUE (GuiTest::pumpUntil ([&] { return field.getText() == expected; }))
                << "the field shows \"" << field.getText() << "\"";
            EXPECT_EQ (seen(), before);
            keys ("BackSpace", (int) std::strlen (shortcutLetters));
        }

        std::unique_ptr<HostWindow> hostWindow;
        std::unique_ptr<juce::Component> wrapper;
    };

    const EntryRow entryRows[] {
        { "IN capsule", Entry::inCapsule, "inGainDb", "-", "7", -7.0f },
        { "OUT capsule", Entry::outCapsule, "outGainDb", "4", ".5", 4.5f },
        { "release knob entry", Entry::releaseKnob, "releaseMs", "2", "40", 240.0f },
        { "HPF knob entry", Entry::highPassKnob, "inputHpf", "8", "0", 80.0f },
    };
}

//==============================================================================
// The double-click that opens the entry is the one that brings the window its focus.
TEST_F (EditorTextEntryKeys, AnEntryOpenedByTheClickThatFocusesTheWindowHoldsTheKeys)
{
    for (const auto& row : entryRows)
    {
        SCOPED_TRACE (row.name);
        freshEditor (row.entry == Entry::highPassKnob);
        focusHostWindow();

        openEntry (row.entry);
        auto* field = fieldOf (sliderOf (row.entry));
        ASSERT_NE (field, nullptr);
        GestureCounter gestures (*processor->parameters.getParameter (row.parameterId));

        lettersLandInTheField (*field);
        type (juce::String (row.firstHalf) + row.secondHalf);
        EXPECT_TRUE (GuiTest::pumpUntil ([&] { return fieldOf (sliderOf (row.entry)) == field
                                                      && field->getText() == juce::String (row.firstHalf) + row.secondHalf; }));
        keys ("Return", 1);

        EXPECT_TRUE (GuiTest::pumpUntil ([&] { return std::abs (value (row.parameterId) - row.expected) < 0.01f; }))
            << value (row.parameterId);
        EXPECT_TRUE (GuiTest::pumpUntil ([&] { return fieldOf (sliderOf (row.entry)) == nullptr; }));
        EXPECT_EQ (gestures.starts, 1);
        EXPECT_EQ (gestures.ends, 1);
    }
}

//==============================================================================
// The host automates while the save dialog is open: the editor restacks its layers, and the name typed before
// and after goes on in the field.
TEST_F (EditorTextEntryKeys, NamingGoesOnWhileTheHostAutomates)
{
    struct Automation
    {
        const char* name;
        const char* parameterId;
        float normalised;
    };

    const Automation automations[] {
        { "grit", "grit", 1.0f },
        { "bypass", "bypassOn", 1.0f },
        { "link", "clampLinkMode", 1.0f },
        { "changed mark", "inGainDb", 0.75f },
    };

    for (const auto& automation : automations)
    {
        SCOPED_TRACE (automation.name);
        freshEditor (false);
        const auto saved = store().getUserFolder().getChildFile ("Kick Drum.qel");
        const auto early = store().getUserFolder().getChildFile ("Kick.qel");
        forgetAfterTest (saved);
        forgetAfterTest (early);
        saved.deleteFile();
        early.deleteFile();

        editor->promptSavePreset();
        ASSERT_NE (topNameDialog(), nullptr);
        auto& field = topNameDialog()->textEditor;
        ASSERT_TRUE (GuiTest::pumpUntil ([&] { return field.hasKeyboardFocus (false); }));

        type ("Kick");
        ASSERT_TRUE (GuiTest::pumpUntil ([&] { return field.getText() == "Kick"; })) << field.getText();

        const auto changesSeen = editor->seenStateChangeCounter;
        processor->parameters.getParameter (automation.parameterId)->setValueNotifyingHost (automation.normalised);
        // The editor restacks at the tick that sees the change, and again once a change message reaches it.
        QelUiTicker::getInstance().tickClients();
        ASSERT_TRUE (GuiTest::pumpUntil ([&] { return ! processor->isUpdatePending(); }));
        const auto marked = editor->seenStateChangeCounter != changesSeen;
        const auto after = seen();

        type (" Drum");
        EXPECT_TRUE (GuiTest::pumpUntil ([&] { return field.getText() == "Kick Drum"; })) << field.getText();
        keys ("Return", 1);

        EXPECT_TRUE (GuiTest::pumpUntil ([&] { return saved.existsAsFile(); }));
        EXPECT_FALSE (early.exists());
        EXPECT_EQ (topDialog(), nullptr);
        EXPECT_EQ (seen(), after);

        if (juce::String (automation.name) == "changed mark")
            EXPECT_TRUE (marked) << "the change message never reached the editor";
    }
}

// A value entry stays open through the host's bypass, grit and a slot switch (the settings panel open, so the
// bypass raises it over the veil): the typed value is committed only by Return, as one gesture.
TEST_F (EditorTextEntryKeys, AValueEntryHoldsTheKeysWhileTheHostAutomatesAndSwitchesSlots)
{
    for (const auto& row : entryRows)
    {
        SCOPED_TRACE (row.name);
        freshEditor (true);
        auto& parameter = *processor->parameters.getParameter (row.parameterId);

        openEntry (row.entry);
        auto* field = fieldOf (sliderOf (row.entry));
        ASSERT_NE (field, nullptr);
        type (row.firstHalf);
        ASSERT_TRUE (GuiTest::pumpUntil ([&] { return field->getText() == row.firstHalf; })) << field->getText();

        processor->parameters.getParameter ("bypassOn")->setValueNotifyingHost (1.0f);
        QelUiTicker::getInstance().tickClients();
        ASSERT_TRUE (GuiTest::pumpUntil ([this] { return editor->bypassDimShown; }));
        processor->parameters.getParameter ("grit")->setValueNotifyingHost (1.0f);
        QelUiTicker::getInstance().tickClients();
        ASSERT_TRUE (GuiTest::pumpUntil ([this] { return editor->gritShown; }));
        processor->switchToSlotB();
        ASSERT_TRUE (GuiTest::pumpUntil ([this] { return editor->seenStateChangeCounter == processor->stateChangeCounter.load()
                                                         && editor->slotBButton.isSelected(); }));

        // Nothing was committed by the restacks: the field is the same one, still open, with its text.
        EXPECT_EQ (fieldOf (sliderOf (row.entry)), field);

        if (fieldOf (sliderOf (row.entry)) != field)
            continue;

        GestureCounter gestures (parameter);
        lettersLandInTheField (*field);
        type (row.secondHalf);
        const auto typed = juce::String (row.firstHalf) + row.secondHalf;
        EXPECT_TRUE (GuiTest::pumpUntil ([&] { return field->getText() == typed; })) << field->getText();
        keys ("Return", 1);

        EXPECT_TRUE (GuiTest::pumpUntil ([&] { return std::abs (value (row.parameterId) - row.expected) < 0.01f; }))
            << value (row.parameterId);
        EXPECT_EQ (gestures.starts, 1);
        EXPECT_EQ (gestures.ends, 1);
        EXPECT_GT (value ("bypassOn"), 0.5f);
    }
}

// The editor's keys from the X server itself: xdotool gives the plug-in's window the focus, clicks and types,
// while the test runs the message loop. This is the path a user's keyboard takes, focus handling included.
#include "EditorKeyboardRig.h"

namespace
{
    class EditorKeyboardEndToEnd : public EditorKeyboardRig
    {
    protected:
        juce::String windowId() const
        {
            return juce::String ((juce::uint64) (juce::pointer_sized_uint) editor->getPeer()->getNativeHandle());
        }

        void focusWindow()
        {
            ASSERT_TRUE (GuiTest::runXdotool ({ "windowfocus", windowId() }));
            ASSERT_TRUE (GuiTest::pumpUntil ([this] { return editor->getPeer()->isFocused(); }));
        }

        // A real click of the first button at a point of a component.
        void clickAt (juce::Component& c, juce::Point<int> local)
        {
            const auto target = c.localPointToGlobal (local);
            ASSERT_TRUE (GuiTest::runXdotool ({ "mousemove", juce::String (target.x), juce::String (target.y), "click", "1" }));
        }

        void clickCentre (juce::Component& c) { clickAt (c, c.getLocalBounds().getCentre()); }

        QelDialog::PresetCalloutContent* calloutContent()
        {
            if (auto* box = callout())
                for (auto* child : box->getChildren())
                    if (auto* content = dynamic_cast<QelDialog::PresetCalloutContent*> (child))
                        return content;

            return nullptr;
        }
    };
}

TEST_F (EditorKeyboardEndToEnd, ShiftRightStepsAndBTogglesTheBypassWithItsVeil)
{
    openEditor();
    focusWindow();
    const auto order = editor->buildPresetStepOrder();
    ASSERT_GE (order.size(), 2);

    ASSERT_TRUE (GuiTest::runXdotool ({ "key", "shift+Right" }));
    EXPECT_TRUE (GuiTest::pumpUntil ([&] { return activePath() == order[1]; })) << activePath();

    ASSERT_TRUE (GuiTest::runXdotool ({ "key", "b" }));
    EXPECT_TRUE (GuiTest::pumpUntil ([this] { return value ("bypassOn") > 0.5f && editor->bypassDimShown; }));
    GuiTest::pump (400);   // the veil's fade
    GuiTest::saveSnapshot (*editor, "editor-keys-bypassed");

    ASSERT_TRUE (GuiTest::runXdotool ({ "key", "b" }));
    EXPECT_TRUE (GuiTest::pumpUntil ([this] { return value ("bypassOn") < 0.5f && ! editor->bypassDimShown; }));
    EXPECT_EQ (activePath(), order[1]);
}

TEST_F (EditorKeyboardEndToEnd, TypedNameInTheSaveDialogWritesThePreset)
{
    openEditor();
    focusWindow();
    const auto saved = store().getUserFolder().getChildFile ("Bab Keys.qel");
    forgetAfterTest (saved);
    ASSERT_FALSE (saved.exists());

    clickCentre (editor->presetDisplayButton);
    ASSERT_TRUE (GuiTest::pumpUntil ([this] { return calloutContent() != nullptr && callout()->getAlpha() >= 1.0f; }));

    // The "Save Preset" row, scrolled into view.
    auto& list = calloutContent()->getListBox();
    const auto& rows = calloutContent()->getVisibleRows();
    int saveRow = -1;

    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].kind == QelDialog::PresetRowKind::saveAction)
            saveRow = i;

    ASSERT_GE (saveRow, 0);
    list.scrollToEnsureRowIsOnscreen (saveRow);
    GuiTest::pump (30);
    const auto rowY = saveRow * QelDialog::PresetCalloutContent::rowHeight + QelDialog::PresetCalloutContent::rowHeight / 2
                      - list.getViewport()->getViewPositionY();
    clickAt (list, { list.getWidth() / 2, rowY });

    ASSERT_TRUE (GuiTest::pumpUntil ([this] { return callout() == nullptr && topNameDialog() != nullptr; }));
    auto* field = &topNameDialog()->textEditor;
    EXPECT_TRUE (GuiTest::pumpUntil ([field] { return field->hasKeyboardFocus (false); }));

    // The name's letters are shortcuts too (B, A): they must land in the field, not switch the bypass or slot.
    ASSERT_TRUE (GuiTest::runXdotool ({ "type", "--delay", "30", "Bab Keys" }));
    EXPECT_TRUE (GuiTest::pumpUntil ([field] { return field->getText() == "Bab Keys"; })) << field->getText();
    GuiTest::saveSnapshot (*editor, "editor-keys-typed-name");
    ASSERT_TRUE (GuiTest::runXdotool ({ "key", "Return" }));

    EXPECT_TRUE (GuiTest::pumpUntil ([&] { return saved.existsAsFile(); }));
    EXPECT_EQ (topDialog(), nullptr);
    EXPECT_EQ (activePath(), "User/Bab Keys");
    EXPECT_LT (value ("bypassOn"), 0.5f);
    EXPECT_TRUE (processor->isStateA.load());
}

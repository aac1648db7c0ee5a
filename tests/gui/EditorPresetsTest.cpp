// The editor's preset browser, loading, saving and deleting: a real processor and editor in a real window,
// real preset files in the temporary home, real dialogs answered by clicks and keys.
#include "GuiTestSupport.h"
#include "TestEnvironment.h"
#include "editor/DestructiveConfirmDialog.h"
#include "editor/PluginEditor.h"
#include "toolkit/dialog/ConfirmContent.h"
#include "toolkit/dialog/EmbeddedDialogHost.h"
#include "toolkit/dialog/PresetCalloutContent.h"
#include "toolkit/dialog/PresetNameContent.h"

#include <map>
#include <memory>

namespace
{
    using Editor = PivraAudioProcessorEditor;
    using QelDialog::PresetCalloutContent;
    using QelDialog::PresetRowKind;

    const juce::KeyPress escapeKey { juce::KeyPress::escapeKey };
    const juce::KeyPress returnKey { juce::KeyPress::returnKey };

    juce::String param (const char* id, double plainValue)
    {
        return "  <PARAM id=\"" + juce::String (id) + "\" value=\"" + juce::String (plainValue) + "\"/>\n";
    }

    // Every entry below the preset root (links not followed), with each file's bytes.
    std::map<juce::String, juce::String> listingOf (const juce::File& root)
    {
        std::map<juce::String, juce::String> entries;

        for (const auto& f : root.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
            entries[f.getRelativePathFrom (root)] = f.existsAsFile() ? f.loadFileAsString() : juce::String ("<folder>");

        return entries;
    }

    class EditorPresets : public GuiTestCase
    {
    protected:
        void SetUp() override
        {
            GuiTestCase::SetUp();
            processor->setMillisecondClock (&processorClock);
        }

        void TearDown() override
        {
            closeEditor();
            processor.reset();

            // Back to the library the test found: the files it made go, the ones it moved come back.
            for (auto it = created.rbegin(); it != created.rend(); ++it)
                it->deleteRecursively();

            for (const auto& [file, bytes] : restoreLater)
            {
                file.deleteRecursively();
                file.getParentDirectory().createDirectory();
                file.replaceWithData (bytes.getData(), bytes.getSize());
            }

            GuiTestCase::TearDown();
        }

        PresetManager& store() { return *processor->presetManager; }
        juce::File root() { return store().getPresetRoot(); }

        juce::File writePreset (const juce::String& presetName, const juce::String& params)
        {
            const auto file = root().getChildFile (presetName + ".qel");
            rememberCreated (file);
            file.getParentDirectory().createDirectory();
            file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PivraParams>\n" + params + "</PivraParams>\n");
            return file;
        }

        // Made by the test: removed at its end (folders too, the deepest last made first).
        void rememberCreated (const juce::File& file)
        {
            for (auto f = file; f != root() && ! f.exists(); f = f.getParentDirectory())
                created.insert (created.begin(), f);

            if (file.exists())
                created.push_back (file);
        }

        // Taken away for the test and put back at its end.
        void removeForTest (const juce::File& file)
        {
            juce::MemoryBlock bytes;
            ASSERT_TRUE (file.loadFileAsData (bytes));
            restoreLater.push_back ({ file, bytes });
            ASSERT_TRUE (file.deleteFile());
        }

        void openEditor()
        {
            editor.reset (dynamic_cast<Editor*> (processor->createEditor()));
            ASSERT_NE (editor, nullptr);
            window = std::make_unique<GuiTest::TestWindow> (*editor);
            editor->grabKeyboardFocus();
            GuiTest::pump (30);
        }

        void closeEditor()
        {
            // Call-outs and dialogs close while the window still shows.
            if (editor != nullptr)
            {
                editor->dismissPresetMenu();
                GuiTest::pumpUntil ([this] { return editor->presetCallout == nullptr; });
            }

            if (window != nullptr)
                window->leave();

            window.reset();
            editor.reset();
            GuiTest::pump (20);
        }

        void click (juce::Component& c)
        {
            window->click (editor->getLocalPoint (&c, c.getLocalBounds().getCentre()));
            GuiTest::pump (30);
        }

        void key (const juce::KeyPress& k)
        {
            window->peer().handleKeyPress (k);
            GuiTest::pump (30);
        }

        juce::CallOutBox* callout() { return editor->presetCallout.getComponent(); }

        PresetCalloutContent* calloutContent()
        {
            if (auto* box = callout())
                for (auto* child : box->getChildren())
                    if (auto* content = dynamic_cast<PresetCalloutContent*> (child))
                        return content;

            return nullptr;
        }

        PresetCalloutContent& openBrowser()
        {
            click (editor->presetDisplayButton);
            EXPECT_TRUE (GuiTest::pumpUntil ([this] { return calloutContent() != nullptr && callout()->getAlpha() >= 1.0f; }));
            return *calloutContent();
        }

        int visibleRowIndex (const juce::String& key, PresetRowKind kind = PresetRowKind::preset)
        {
            const auto& rows = calloutContent()->getVisibleRows();

            for (int i = 0; i < rows.size(); ++i)
                if (rows[i].kind == kind && rows[i].key == key)
                    return i;

            return -1;
        }

        // A real click on a visible row of the open browser, scrolled into view first.
        void clickRow (int row)
        {
            ASSERT_GE (row, 0);
            auto& list = calloutContent()->getListBox();
            list.scrollToEnsureRowIsOnscreen (row);
            GuiTest::pump (20);
            const auto y = row * PresetCalloutContent::rowHeight + PresetCalloutContent::rowHeight / 2
                           - list.getViewport()->getViewPositionY();
            window->click (editor->getLocalPoint (&list, juce::Point<int> (list.getWidth() / 2, y)));
            GuiTest::pump (30);
        }

        void chooseInBrowser (const juce::String& presetName)
        {
            openBrowser();
            clickRow (visibleRowIndex (presetName));
            EXPECT_TRUE (GuiTest::pumpUntil ([this] { return callout() == nullptr; }));
        }

        void chooseAction (PresetRowKind kind)
        {
            openBrowser();
            clickRow (visibleRowIndex ({}, kind));
            GuiTest::pumpUntil ([this] { return callout() == nullptr && topDialog() != nullptr; });
        }

        juce::Component* topDialog()
        {
            if (auto* host = dynamic_cast<QelDialog::EmbeddedDialogHost*> (editor->topDialogHost.getComponent()))
                return host->getContent();

            return nullptr;
        }

        QelDialog::ConfirmContent* topConfirm() { return dynamic_cast<QelDialog::ConfirmContent*> (topDialog()); }
        QelDialog::PresetNameContent* topNameDialog() { return dynamic_cast<QelDialog::PresetNameContent*> (topDialog()); }

        juce::String topTitle() { return topConfirm() != nullptr ? topConfirm()->titleLabel.getText() : juce::String(); }
        juce::String topMessage() { return topConfirm() != nullptr ? topConfirm()->messageLabel.getText() : juce::String(); }

        void answerTopConfirm (bool confirm)
        {
            auto* content = topConfirm();
            ASSERT_NE (content, nullptr);
            click (confirm ? content->confirmButton : content->cancelButton);
            GuiTest::pump (30);
        }

        // Types into the name dialog's field and confirms with Return in the field.
        void typeNameAndReturn (const juce::String& name)
        {
            auto* content = topNameDialog();
            ASSERT_NE (content, nullptr);
            ASSERT_TRUE (GuiTest::pumpUntil ([content] { return content->textEditor.hasKeyboardFocus (false); }));
            content->textEditor.setText (name, false);
            window->peer().handleKeyPress (returnKey);
            GuiTest::pumpUntil ([this, content] { return topNameDialog() != content; });
            GuiTest::pump (30);
        }

        juce::String slotPath() { return processor->getSlotPresetPath (processor->isStateA.load() ? 0 : 1); }
        int slotMask() { return processor->slotDirtyMask[processor->isStateA.load() ? 0u : 1u].load(); }
        float value (const char* id) { return processor->parameters.getRawParameterValue (id)->load(); }

        void set (const char* id, float plain)
        {
            auto& p = *processor->parameters.getParameter (id);
            p.setValueNotifyingHost (p.convertTo0to1 (plain));
        }

        // A user edit after the hold-off of the last load, so the slot counts as changed.
        void userEdit (const char* id, float plain)
        {
            processorTime += 1000;
            set (id, plain);
            GuiTest::pump (20);
        }

        static inline std::atomic<juce::uint32> processorTime { 1000 };
        static juce::uint32 processorClock() noexcept { return processorTime.load(); }

        std::unique_ptr<PivraAudioProcessor> processor = std::make_unique<PivraAudioProcessor>();
        std::unique_ptr<Editor> editor;
        std::unique_ptr<GuiTest::TestWindow> window;
        std::vector<juce::File> created;
        std::vector<std::pair<juce::File, juce::MemoryBlock>> restoreLater;
    };
}

//==============================================================================
TEST_F (EditorPresets, StepsWrapBothWaysAndEveryStepLoadsTheFileClean)
{
    writePreset ("User/Step One", param ("outGainDb", -3.0) + param ("warm", 1.0));
    writePreset ("Zz Root Step", param ("outGainDb", 2.5) + param ("warm", 0.0));
    openEditor();

    const auto order = editor->buildPresetStepOrder();
    ASSERT_GE (order.size(), 3);
    ASSERT_EQ (order[0], "Factory/Default");
    ASSERT_EQ (order[order.size() - 1], "Zz Root Step");   // the root presets come last

    const std::map<juce::String, std::pair<float, float>> fileValues { { "User/Step One", { -3.0f, 1.0f } },
                                                                       { "Zz Root Step", { 2.5f, 0.0f } } };
    const auto checkStep = [&] (const juce::String& expected)
    {
        EXPECT_EQ (slotPath(), expected);
        EXPECT_EQ (slotMask(), 0) << expected;

        if (const auto it = fileValues.find (expected); it != fileValues.end())
        {
            EXPECT_FLOAT_EQ (value ("outGainDb"), it->second.first) << expected;
            EXPECT_FLOAT_EQ (value ("warm"), it->second.second) << expected;
        }
    };

    // Forward from the default, all the way round: the last step wraps to the first.
    for (int i = 1; i <= order.size(); ++i)
    {
        userEdit ("inGainDb", 1.0f);   // a changed slot steps on all the same, and comes out clean
        click (editor->nextPresetButton);
        checkStep (order[i % order.size()]);
    }

    // Back from the first: wraps to the root preset at the end.
    click (editor->previousPresetButton);
    checkStep (order[order.size() - 1]);
    click (editor->previousPresetButton);
    checkStep (order[order.size() - 2]);
    EXPECT_EQ (editor->presetDisplayButton.getButtonText(), " " + juce::String (order[order.size() - 2]).fromLastOccurrenceOf ("/", false, false) + " ");
}

TEST_F (EditorPresets, BrowserLoadsExactlyTheChosenFileAndKeepsTheBypass)
{
    writePreset ("User/Live", param ("outGainDb", -6.0));
    writePreset ("Live", param ("outGainDb", 4.0));   // the root's "Live" beside "User/Live"
    writePreset ("User/Drums/Kick", param ("outGainDb", -1.5));
    openEditor();
    set ("bypassOn", 1.0f);

    struct Case { const char* name; float outGain; };
    for (const auto& c : { Case { "Live", 4.0f }, Case { "User/Live", -6.0f }, Case { "User/Drums/Kick", -1.5f } })
    {
        chooseInBrowser (c.name);
        EXPECT_EQ (slotPath(), c.name);
        EXPECT_FLOAT_EQ (value ("outGainDb"), c.outGain) << c.name;
        EXPECT_EQ (slotMask(), 0) << c.name;
        EXPECT_FLOAT_EQ (value ("bypassOn"), 1.0f) << c.name;
    }

    EXPECT_EQ (editor->presetDisplayButton.getButtonText(), " Kick ");
    userEdit ("outGainDb", 0.0f);
    EXPECT_EQ (editor->presetDisplayButton.getButtonText(), " Kick * ");

    // A factory preset, then the default with its own rule: every stage off and the clamp linked.
    const auto factoryOther = editor->buildPresetStepOrder()[1];
    ASSERT_TRUE (factoryOther.startsWith ("Factory/"));
    chooseInBrowser (factoryOther);
    EXPECT_EQ (slotPath(), factoryOther);
    EXPECT_FLOAT_EQ (value ("bypassOn"), 1.0f);

    for (const auto* id : { "warm", "trafo", "tube", "clara", "grit", "fx" })
        set (id, 1.0f);
    set ("clampLinkMode", 1.0f);

    chooseInBrowser ("Factory/Default");
    EXPECT_EQ (slotPath(), "Factory/Default");
    for (const auto* id : { "warm", "trafo", "tube", "clara", "grit", "fx" })
        EXPECT_FLOAT_EQ (value (id), 0.0f) << id;
    EXPECT_FLOAT_EQ (value ("clampLinkMode"), 0.0f);
    EXPECT_FLOAT_EQ (value ("bypassOn"), 1.0f);
    EXPECT_EQ (slotMask(), 0);   // the rule is part of what the slot starts from
    EXPECT_EQ (editor->presetDisplayButton.getButtonText(), " Default ");
}

TEST_F (EditorPresets, MissingFilesFallBackAndAnUnreadableFileLeavesTheSlotAlone)
{
    writePreset ("User/Gone", param ("outGainDb", -2.0));
    writePreset ("User/Broken", param ("outGainDb", -2.0));
    const auto rootDefault = writePreset ("Default", param ("outGainDb", 3.0));
    root().getChildFile ("User/Broken.qel").replaceWithText ("not a preset");
    openEditor();

    // Deleted outside the editor while listed: the default loads and names the slot.
    root().getChildFile ("User/Gone.qel").deleteFile();
    chooseInBrowser ("User/Gone");
    EXPECT_EQ (slotPath(), "Factory/Default");

    // Without the factory default, the root's "Default" is next.
    writePreset ("User/Gone", param ("outGainDb", -2.0));
    editor->rebuildPresetList();
    removeForTest (store().getFactoryFolder().getChildFile ("Default.qel"));
    root().getChildFile ("User/Gone.qel").deleteFile();
    chooseInBrowser ("User/Gone");
    EXPECT_EQ (slotPath(), "Default");
    EXPECT_FLOAT_EQ (value ("outGainDb"), 3.0f);

    // An unreadable file: a failure to the user; name, values, baseline and changed mark stay.
    userEdit ("outGainDb", -7.0f);
    ASSERT_NE (slotMask(), 0);
    const auto maskBefore = slotMask();
    chooseInBrowser ("User/Broken");
    ASSERT_TRUE (GuiTest::pumpUntil ([this] { return topConfirm() != nullptr; }));
    EXPECT_EQ (topTitle(), "Load Failed");
    EXPECT_FALSE (topConfirm()->cancelButton.isVisible());
    EXPECT_EQ (slotPath(), "Default");
    EXPECT_FLOAT_EQ (value ("outGainDb"), -7.0f);
    EXPECT_EQ (slotMask(), maskBefore);
    EXPECT_EQ (editor->presetDisplayButton.getButtonText(), " Default * ");
    answerTopConfirm (true);
    EXPECT_EQ (topDialog(), nullptr);
    juce::ignoreUnused (rootDefault);
}

TEST_F (EditorPresets, BrowserSitsAtAFixedCornerAndFollowsTheFolders)
{
    openEditor();
    auto& content = openBrowser();
    auto* box = callout();
    ASSERT_NE (box, nullptr);

    const juce::Point<int> corner (172, 55);
    EXPECT_EQ (box->getParentComponent(), editor.get());
    EXPECT_EQ (box->getPosition(), corner);
    EXPECT_EQ (box->getWidth(), 366);
    EXPECT_TRUE (editor->presetDisplayButton.getProperties()["menuHoverLock"]);

    const auto expectedHeight = [&content]
    { return juce::jmin (content.getVisibleRows().size() * 28, 392) + 8; };
    EXPECT_EQ (box->getHeight(), expectedHeight());

    // Folder headers toggle; the corner stays and the height follows the visible rows.
    const auto factoryRow = visibleRowIndex ("Factory", PresetRowKind::folderHeader);
    ASSERT_EQ (factoryRow, 0);
    const auto rowsOpen = content.getVisibleRows().size();
    clickRow (factoryRow);
    EXPECT_LT (content.getVisibleRows().size(), rowsOpen);
    EXPECT_FALSE (editor->presetFolderOpenStates["Factory"]);

    for (const auto* key : { "User Presets", "Factory" })
    {
        EXPECT_EQ (box->getPosition(), corner) << key;
        EXPECT_EQ (box->getHeight(), expectedHeight()) << key;
        clickRow (visibleRowIndex (key, PresetRowKind::folderHeader));
    }

    EXPECT_EQ (box->getPosition(), corner);
    EXPECT_EQ (content.getVisibleRows().size(), rowsOpen);

    // With a factory preset active, delete is disabled: its click asks nothing.
    clickRow (visibleRowIndex ({}, PresetRowKind::deleteAction));
    GuiTest::pump (50);
    EXPECT_EQ (topDialog(), nullptr);

    editor->dismissPresetMenu();
    ASSERT_TRUE (GuiTest::pumpUntil ([this] { return callout() == nullptr; }));
    EXPECT_FALSE (editor->presetDisplayButton.getProperties()["menuHoverLock"]);
}

TEST_F (EditorPresets, ClosingThroughTheToggleBlocksReopeningFor220Milliseconds)
{
    GuiTest::ManualClock clock;
    openEditor();

    // A click on the display while the browser is open closes it, and neither a click nor the P key's
    // toggle reopens it within 220 ms.
    openBrowser();
    click (editor->presetDisplayButton);
    ASSERT_TRUE (GuiTest::pumpUntil ([this] { return callout() == nullptr; }));

    clock.advance (219);
    editor->togglePresetMenu();
    EXPECT_EQ (callout(), nullptr);
    click (editor->presetDisplayButton);
    EXPECT_EQ (callout(), nullptr);

    clock.advance (1);
    click (editor->presetDisplayButton);
    ASSERT_NE (callout(), nullptr);

    // The same through the toggle alone.
    editor->togglePresetMenu();
    ASSERT_TRUE (GuiTest::pumpUntil ([this] { return callout() == nullptr; }));
    editor->togglePresetMenu();
    EXPECT_EQ (callout(), nullptr);
    clock.advance (220);
    editor->togglePresetMenu();
    EXPECT_NE (callout(), nullptr);
}

TEST_F (EditorPresets, SaveWritesTheNamedPresetAndAsksBeforeOverwriting)
{
    GuiTest::ManualClock clock;
    openEditor();
    const auto userFolder = store().getUserFolder();
    const auto saved = userFolder.getChildFile ("Pad Wide.qel");
    rememberCreated (saved);

    // A new name: the file is written and the slot takes its name, clean, with the audio's values untouched.
    userEdit ("outGainDb", -4.0f);
    chooseAction (PresetRowKind::saveAction);
    ASSERT_NE (topNameDialog(), nullptr);
    EXPECT_EQ (topNameDialog()->textEditor.getText(), "My Preset");
    typeNameAndReturn ("Pad Wide");
    EXPECT_EQ (topDialog(), nullptr);
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_EQ (slotPath(), "User/Pad Wide");
    EXPECT_EQ (slotMask(), 0);
    EXPECT_FLOAT_EQ (value ("outGainDb"), -4.0f);
    EXPECT_EQ (editor->presetDisplayButton.getButtonText(), " Pad Wide ");

    // The same name with the extension and spaces asks about the same file; cancel leaves its bytes.
    const auto bytesBefore = saved.loadFileAsString();
    userEdit ("outGainDb", -9.0f);
    chooseAction (PresetRowKind::saveAction);
    EXPECT_EQ (topNameDialog()->textEditor.getText(), "Pad Wide");   // the active user preset's name
    typeNameAndReturn ("  Pad Wide.qel ");
    EXPECT_EQ (topTitle(), "Overwrite Preset");
    EXPECT_EQ (topMessage(), "\"Pad Wide\" already exists. Overwrite it?");
    answerTopConfirm (false);
    EXPECT_EQ (topDialog(), nullptr);
    EXPECT_EQ (saved.loadFileAsString(), bytesBefore);
    EXPECT_NE (slotMask(), 0);

    // Confirmed: written, and the slot is clean again.
    chooseAction (PresetRowKind::saveAction);
    typeNameAndReturn ("Pad Wide");
    ASSERT_EQ (topTitle(), "Overwrite Preset");
    answerTopConfirm (true);
    EXPECT_NE (saved.loadFileAsString(), bytesBefore);
    EXPECT_EQ (slotMask(), 0);
    EXPECT_FLOAT_EQ (value ("outGainDb"), -9.0f);
}

// A preset whose own name ends in ".qel" (typed with the extension twice) is offered under a name that saves
// back to it: not to the preset its name without that ending would be.
TEST_F (EditorPresets, APresetNamedWithTheExtensionIsSavedAgainUnderItsOwnName)
{
    GuiTest::ManualClock clock;
    const auto snare = writePreset ("User/Snare", param ("outGainDb", 2.0));
    const auto snareBytes = snare.loadFileAsString();
    const auto userFolder = store().getUserFolder();
    const auto saved = userFolder.getChildFile ("Snare.qel.qel");
    rememberCreated (saved);
    openEditor();

    userEdit ("outGainDb", -3.0f);
    chooseAction (PresetRowKind::saveAction);
    typeNameAndReturn ("Snare.qel.qel");
    EXPECT_EQ (topDialog(), nullptr);
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_EQ (slotPath(), "User/Snare.qel");

    const auto filesOf = [] (const std::map<juce::String, juce::String>& listing)
    {
        juce::StringArray names;

        for (const auto& entry : listing)
            names.add (entry.first);

        return names;
    };

    const auto filesBefore = filesOf (listingOf (root()));

    // Changed, then saved again with the name the dialog offers: the question names this preset, and yes
    // writes its file.
    userEdit ("outGainDb", -7.0f);
    chooseAction (PresetRowKind::saveAction);
    ASSERT_NE (topNameDialog(), nullptr);
    const auto offered = topNameDialog()->textEditor.getText();
    EXPECT_EQ (offered, "Snare.qel.qel");
    typeNameAndReturn (offered);
    EXPECT_EQ (topMessage(), "\"Snare.qel\" already exists. Overwrite it?");
    answerTopConfirm (true);

    EXPECT_EQ (topDialog(), nullptr);
    EXPECT_EQ (slotPath(), "User/Snare.qel");
    EXPECT_EQ (slotMask(), 0);
    EXPECT_EQ (editor->presetDisplayButton.getButtonText(), " Snare.qel ");
    EXPECT_EQ (filesOf (listingOf (root())), filesBefore);
    EXPECT_EQ (snare.loadFileAsString(), snareBytes);

    const auto written = juce::XmlDocument::parse (saved);
    ASSERT_NE (written, nullptr);
    const auto* gain = written->getChildByAttribute ("id", "outGainDb");
    ASSERT_NE (gain, nullptr);
    EXPECT_DOUBLE_EQ (gain->getDoubleAttribute ("value"), -7.0);
}

TEST_F (EditorPresets, OverwriteQuestionIgnoresAReturnInItsFirst300Milliseconds)
{
    GuiTest::ManualClock clock;
    const auto file = writePreset ("User/Guarded", param ("outGainDb", 1.0));
    const auto bytesBefore = file.loadFileAsString();
    openEditor();
    userEdit ("outGainDb", -5.0f);

    // Escape cancels at once.
    chooseAction (PresetRowKind::saveAction);
    typeNameAndReturn ("Guarded");
    ASSERT_EQ (topTitle(), "Overwrite Preset");
    key (escapeKey);
    EXPECT_EQ (topDialog(), nullptr);
    EXPECT_EQ (file.loadFileAsString(), bytesBefore);

    // The Return of a key repeat or a double tap finds the question still open.
    chooseAction (PresetRowKind::saveAction);
    typeNameAndReturn ("Guarded");
    ASSERT_EQ (topTitle(), "Overwrite Preset");
    key (returnKey);
    clock.advance (299);
    key (returnKey);
    EXPECT_EQ (topTitle(), "Overwrite Preset");
    EXPECT_EQ (file.loadFileAsString(), bytesBefore);

    clock.advance (1);
    key (returnKey);
    EXPECT_EQ (topDialog(), nullptr);
    EXPECT_NE (file.loadFileAsString(), bytesBefore);
    EXPECT_EQ (slotPath(), "User/Guarded");
}

TEST_F (EditorPresets, SaveFailuresAreReportedByKindAndWriteNothing)
{
    openEditor();
    const auto userFolder = store().getUserFolder();

    // The rules' own message; a name that passes them but cannot be a file gets the long text.
    struct Case { const char* typed; const char* message; };
    for (const auto& c : { Case { "  ", "Preset name cannot be empty." }, Case { "...", "Invalid preset name." },
                           Case { "CON", "Invalid preset name." },
                           Case { "bad..name", "That preset name is not valid on macOS/Windows. Remove reserved characters or trailing dots/spaces." } })
    {
        const auto before = listingOf (root());
        chooseAction (PresetRowKind::saveAction);
        typeNameAndReturn (c.typed);
        EXPECT_EQ (topTitle(), "Invalid Name") << c.typed;
        EXPECT_EQ (topMessage(), c.message) << c.typed;
        EXPECT_FALSE (topConfirm() != nullptr && topConfirm()->cancelButton.isVisible()) << c.typed;
        answerTopConfirm (true);
        EXPECT_EQ (listingOf (root()), before) << c.typed;
        EXPECT_EQ (slotPath(), "Factory/Default");
    }

    // A folder where the preset file should be: the write cannot replace it.
    const auto blocker = userFolder.getChildFile ("Blocked.qel");
    rememberCreated (blocker);
    ASSERT_TRUE (blocker.createDirectory());
    chooseAction (PresetRowKind::saveAction);
    typeNameAndReturn ("Blocked");
    EXPECT_EQ (topTitle(), "Commit Error");
    EXPECT_EQ (topMessage(), "The preset file could not replace the target file.");
    answerTopConfirm (true);
    EXPECT_TRUE (blocker.isDirectory());
    EXPECT_EQ (slotPath(), "Factory/Default");

    // A plain file where the "User" folder should be.
    const auto aside = userFolder.getSiblingFile ("User-aside-for-test");
    ASSERT_TRUE (userFolder.moveFileTo (aside));
    ASSERT_TRUE (userFolder.replaceWithText ("in the way"));
    chooseAction (PresetRowKind::saveAction);
    typeNameAndReturn ("Anything");
    EXPECT_EQ (topTitle(), "Preset Folder Error");
    EXPECT_EQ (topMessage(), "The preset folder could not be created.");
    answerTopConfirm (true);
    EXPECT_TRUE (userFolder.deleteFile());
    ASSERT_TRUE (aside.moveFileTo (userFolder));
    EXPECT_EQ (slotPath(), "Factory/Default");
}

TEST_F (EditorPresets, DeleteRemovesExactlyTheFileItAskedAbout)
{
    GuiTest::ManualClock clock;
    const auto rootLive = writePreset ("Live", param ("outGainDb", 4.0));
    const auto userLive = writePreset ("User/Live", param ("outGainDb", -6.0));
    const auto kick = writePreset ("User/Drums/Kick", param ("outGainDb", -1.5));
    openEditor();

    // The root's "Live" beside "User/Live": only the root's file goes, and the slot returns to the default.
    chooseInBrowser ("Live");
    chooseAction (PresetRowKind::deleteAction);
    EXPECT_EQ (topTitle(), "Delete Preset");
    EXPECT_EQ (topMessage(), "Are you sure you want to permanently delete\n\"Live\"?");
    answerTopConfirm (true);
    EXPECT_FALSE (rootLive.exists());
    EXPECT_TRUE (userLive.existsAsFile());
    EXPECT_EQ (slotPath(), "Factory/Default");
    EXPECT_EQ (editor->presetDisplayButton.getButtonText(), " Default ");

    // Cancel keeps the file.
    chooseInBrowser ("User/Drums/Kick");
    chooseAction (PresetRowKind::deleteAction);
    EXPECT_EQ (topMessage(), "Are you sure you want to permanently delete\n\"Kick\"?");
    answerTopConfirm (false);
    EXPECT_TRUE (kick.existsAsFile());
    EXPECT_EQ (slotPath(), "User/Drums/Kick");

    // The active slot changes while the question is open: the asked-about file goes, the new slot stays.
    chooseAction (PresetRowKind::deleteAction);
    processor->switchToSlotB();
    GuiTest::pump (30);
    const auto slotBPath = slotPath();
    const auto slotBMask = slotMask();
    clock.advance (300);
    key (returnKey);
    EXPECT_EQ (topDialog(), nullptr);
    EXPECT_FALSE (kick.exists());
    EXPECT_TRUE (userLive.existsAsFile());
    EXPECT_EQ (slotPath(), slotBPath);
    EXPECT_EQ (slotMask(), slotBMask);
    EXPECT_EQ (processor->getSlotPresetPath (0), "User/Drums/Kick");
}

TEST_F (EditorPresets, DeleteRefusesFactoryPresetsAndAnEmptyPath)
{
    openEditor();
    const auto before = listingOf (root());

    struct Case { const char* slotPath; const char* message; };
    for (const auto& c : { Case { "Factory/Default", "Factory presets cannot be deleted." },
                           Case { "factory/Default", "Factory presets cannot be deleted." },
                           Case { "", "No preset selected. Select a preset to delete." } })
    {
        processor->storeSlotPresetPath (0, c.slotPath);
        editor->confirmDeletePreset();
        GuiTest::pump (30);
        EXPECT_EQ (topTitle(), "Delete Preset") << c.slotPath;
        EXPECT_EQ (topMessage(), c.message) << c.slotPath;
        EXPECT_FALSE (topConfirm() != nullptr && topConfirm()->cancelButton.isVisible());
        key (returnKey);
        EXPECT_EQ (topDialog(), nullptr);
        EXPECT_EQ (listingOf (root()), before) << c.slotPath;
    }
}

TEST_F (EditorPresets, AFailedDeleteIsReportedAndLeavesTheSlot)
{
    GuiTest::ManualClock clock;
    const auto file = writePreset ("User/Vanishing", param ("outGainDb", -2.0));
    openEditor();
    chooseInBrowser ("User/Vanishing");
    userEdit ("outGainDb", -8.0f);
    const auto mask = slotMask();

    chooseAction (PresetRowKind::deleteAction);
    ASSERT_EQ (topTitle(), "Delete Preset");
    // Replaced by a folder while the question is open: the checked delete refuses it.
    ASSERT_TRUE (file.deleteFile());
    ASSERT_TRUE (file.createDirectory());
    answerTopConfirm (true);
    EXPECT_EQ (topTitle(), "Delete Preset");
    EXPECT_EQ (topMessage(), "The preset \"Vanishing\" could not be deleted.");
    EXPECT_TRUE (file.isDirectory());
    EXPECT_EQ (slotPath(), "User/Vanishing");
    EXPECT_EQ (slotMask(), mask);
    EXPECT_FLOAT_EQ (value ("outGainDb"), -8.0f);
    answerTopConfirm (true);
}

TEST_F (EditorPresets, SnapshotsOfTheBrowserAndTheSaveDialogs)
{
    GuiTest::ManualClock clock;
    writePreset ("User/Snapshot Pad", param ("outGainDb", -1.0));
    openEditor();

    openBrowser();
    const auto browser = GuiTest::saveSnapshot (*editor, "EditorPresets_browser");
    // The panel's inside under the first row, and the editor's own pixels beside the call-out.
    EXPECT_FALSE (GuiTest::coloursMatch (browser.getPixelAt (200, 80), browser.getPixelAt (100, 80), 8));
    editor->dismissPresetMenu();
    ASSERT_TRUE (GuiTest::pumpUntil ([this] { return callout() == nullptr; }));

    chooseAction (PresetRowKind::saveAction);
    ASSERT_NE (topNameDialog(), nullptr);
    GuiTest::saveSnapshot (*editor, "EditorPresets_saveDialog");
    typeNameAndReturn ("Snapshot Pad");
    ASSERT_EQ (topTitle(), "Overwrite Preset");
    const auto question = GuiTest::saveSnapshot (*editor, "EditorPresets_overwriteQuestion");
    const auto centre = topConfirm()->getScreenBounds().getCentre() - editor->getScreenPosition();
    EXPECT_EQ (topConfirm()->getWidth(), 480);
    EXPECT_TRUE (editor->getLocalBounds().contains (centre));
    juce::ignoreUnused (question);
    answerTopConfirm (false);
}

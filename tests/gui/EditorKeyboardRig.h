#pragma once

// The editor with a real processor in a real window, for the keyboard tests: keys through the window's peer
// (or the X server), preset files in the temporary home, removed again when the test ends.
#include "GuiTestSupport.h"
#include "editor/PluginEditor.h"
#include "toolkit/dialog/ConfirmContent.h"
#include "toolkit/dialog/EmbeddedDialogHost.h"
#include "toolkit/dialog/PresetCalloutContent.h"
#include "toolkit/dialog/PresetNameContent.h"

#include <memory>
#include <vector>

class EditorKeyboardRig : public GuiTestCase
{
protected:
    using Editor = PivraAudioProcessorEditor;

    void TearDown() override
    {
        closeEditor();
        processor.reset();

        for (auto it = created.rbegin(); it != created.rend(); ++it)
            it->deleteRecursively();

        GuiTestCase::TearDown();
    }

    PresetManager& store() { return *processor->presetManager; }

    juce::File writeUserPreset (const juce::String& leafName, double outGainDb)
    {
        const auto file = store().getUserFolder().getChildFile (leafName + ".qel");
        forgetAfterTest (file);
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PivraParams>\n  <PARAM id=\"outGainDb\" value=\""
                              + juce::String (outGainDb) + "\"/>\n</PivraParams>\n");
        return file;
    }

    // Removed when the test ends, whether or not it exists by then.
    void forgetAfterTest (const juce::File& file) { created.push_back (file); }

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
        if (editor != nullptr)
        {
            editor->dismissPresetMenu();
            GuiTest::pumpUntil ([this] { return editor->presetCallout == nullptr; });

            for (auto* slider : { &editor->inGainSlider, &editor->outGainSlider })
                slider->dismissInlineEditor();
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

    // A key through the window, as the host's window hands it on; true when something in the window used it.
    bool key (const juce::KeyPress& k)
    {
        const auto used = window->peer().handleKeyPress (k);
        GuiTest::pump (30);
        return used;
    }

    juce::CallOutBox* callout() { return editor->presetCallout.getComponent(); }

    juce::Component* topDialog()
    {
        if (auto* host = dynamic_cast<QelDialog::EmbeddedDialogHost*> (editor->topDialogHost.getComponent()))
            return host->getContent();

        return nullptr;
    }

    QelDialog::ConfirmContent* topConfirm() { return dynamic_cast<QelDialog::ConfirmContent*> (topDialog()); }
    QelDialog::PresetNameContent* topNameDialog() { return dynamic_cast<QelDialog::PresetNameContent*> (topDialog()); }

    juce::String activePath() { return processor->getSlotPresetPath (processor->isStateA.load() ? 0 : 1); }
    juce::String otherPath() { return processor->getSlotPresetPath (processor->isStateA.load() ? 1 : 0); }
    float value (const char* id) { return processor->parameters.getRawParameterValue (id)->load(); }

    std::unique_ptr<PivraAudioProcessor> processor = std::make_unique<PivraAudioProcessor>();
    std::unique_ptr<Editor> editor;
    std::unique_ptr<GuiTest::TestWindow> window;
    std::vector<juce::File> created;
};

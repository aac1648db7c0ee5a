#include "editor/PluginEditor.h"

#include <benchmark/benchmark.h>

namespace
{
    constexpr int numFolders = 30;
    constexpr int numPresets = 2000;

    // A large user library on disk: 2,000 presets spread over 30 folders of "User", written once.
    void writeLargeUserLibrary (PresetManager& store)
    {
        const auto user = store.getUserFolder();

        if (user.getChildFile ("Bench 0/Preset 0.qel").existsAsFile())
            return;

        for (int p = 0; p < numPresets; ++p)
        {
            const auto file = user.getChildFile ("Bench " + juce::String (p % numFolders) + "/Preset " + juce::String (p) + ".qel");
            file.getParentDirectory().createDirectory();
            file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PivraParams>\n  <PARAM id=\"outGainDb\" value=\""
                                  + juce::String (-(p % 12)) + "\"/>\n</PivraParams>\n");
        }
    }

    struct EditorWithLibrary
    {
        EditorWithLibrary()
        {
            writeLargeUserLibrary (*processor.presetManager);
            editor.reset (dynamic_cast<PivraAudioProcessorEditor*> (processor.createEditor()));
            editor->rebuildPresetList();
        }

        ~EditorWithLibrary()
        {
            editor->dismissPresetMenu();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            editor.reset();
        }

        PivraAudioProcessor processor;
        std::unique_ptr<PivraAudioProcessorEditor> editor;
    };

    // Opening the browser in the editor: the rows of the whole library, the content and the call-out at its
    // corner; closing it and the posted deletion run outside the timed part.
    void openBrowserWithLargeLibrary (benchmark::State& state)
    {
        EditorWithLibrary fixture;

        for (auto _ : state)
        {
            fixture.editor->showPresetMenu();
            benchmark::DoNotOptimize (fixture.editor->presetCallout.getComponent());

            state.PauseTiming();
            fixture.editor->dismissPresetMenu();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
            state.ResumeTiming();
        }

        state.SetLabel ("2000 user presets, 30 folders");
    }

    // One ">" step in that library: the step order, the file found and loaded into the active slot.
    void stepInLargeLibrary (benchmark::State& state)
    {
        EditorWithLibrary fixture;
        fixture.editor->loadPresetByName ("User/Bench 7/Preset 7");

        for (auto _ : state)
        {
            fixture.editor->stepPreset (1);
            benchmark::DoNotOptimize (fixture.processor.getSlotPresetPath (0));
        }

        state.SetLabel ("2000 user presets, 30 folders");
    }

    BENCHMARK (openBrowserWithLargeLibrary)->Unit (benchmark::kMillisecond);
    BENCHMARK (stepInLargeLibrary)->Unit (benchmark::kMillisecond);
}

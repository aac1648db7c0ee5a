/*
 * Measures the preset browser call-out against a large synthetic library. buildLibraryRows makes
 * the same row list for every benchmark. The three benchmarks time a full opening (content,
 * CallOutBox, placement and first paint), toggling one folder open and shut, and painting while
 * scrolled to different depths. The opening benchmark pauses the timer to run the message loop
 * after each box is destroyed, so work the call-out posts for later is kept out of the figure.
 */
#include "toolkit/CalloutLookAndFeel.h"
#include "toolkit/dialog/PresetCalloutContent.h"

#include <benchmark/benchmark.h>

namespace
{
    using QelDialog::PresetCalloutContent;
    using QelDialog::PresetRow;
    using Kind = QelDialog::PresetRowKind;

    constexpr int numFolders = 30;
    constexpr int numPresets = 2000;
    constexpr int calloutWidth = 366;

    // A large user library: 2,000 presets spread over 30 folders, the current one deep inside.
    juce::Array<PresetRow> buildLibraryRows()
    {
        juce::Array<PresetRow> rows;
        // Room for 2,000 presets, 30 folder headers and the three trailing rows, so the adds never
        // reallocate.
        rows.ensureStorageAllocated (numPresets + numFolders + 3);

        for (int f = 0; f < numFolders; ++f)
        {
            const auto folder = "Folder " + juce::String (f);
            rows.add ({ Kind::folderHeader, folder, folder.toUpperCase(), false, false });

            // Folder f takes presets f, f+30, f+60 and so on, so every preset lands in exactly one
            // folder. Folders 0 to 19 get 67 presets and folders 20 to 29 get 66. Preset 1234
            // falls in folder 4, since 1234 % 30 = 4.
            for (int p = f; p < numPresets; p += numFolders)
            {
                const auto name = "User/" + folder + "/Preset " + juce::String (p);
                // Only preset 1234 gets true in the fourth field: the current preset, placed deep
                // inside folder 4.
                rows.add ({ Kind::preset, name, "Preset " + juce::String (p), p == 1234, false });
            }
        }

        // These three rows come after every folder, so they sit at the very end of the list.
        rows.add ({ Kind::separator, {}, {}, false, false });
        rows.add ({ Kind::saveAction, {}, {}, false, false });
        rows.add ({ Kind::deleteAction, {}, {}, false, false });
        return rows;
    }

    // Lets the call-out's deferred corner corrections run outside the timed part.
    void drainMessages (benchmark::State& state)
    {
        state.PauseTiming();
        // This runs the message loop for about 2 ms while the timer is stopped.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        state.ResumeTiming();
    }

    // What opening the preset browser costs: the rows, the content, the call-out placed at its corner,
    // and the first paint of what shows.
    void openLargePresetCallout (benchmark::State& state)
    {
        TransparentCalloutLaf_Global laf;
        juce::Component parent;
        parent.setSize (900, 700);
        // The map lives outside the loop and is passed by address, so every iteration's content is
        // handed the same map.
        PresetCalloutContent::OpenStateMap states;
        juce::Image image (juce::Image::ARGB, calloutWidth, 400, true);

        for (auto _ : state)
        {
            {
                auto content = std::make_unique<PresetCalloutContent> (buildLibraryRows(), [] (const juce::String&) {},
                                                                       [] {}, [] {}, true, &states, [] {});
                content->setSize (calloutWidth, content->getHeight());

                // The target area is a one-pixel-high strip at (20, 30) inside the 900 by 700
                // parent.
                juce::CallOutBox box (*content, { 20, 30, calloutWidth, 1 }, &parent);
                box.setArrowSize (0.0f);
                box.setLookAndFeel (&laf);
                content->setCalloutWidth (calloutWidth);
                box.setSize (calloutWidth, content->getHeight());
                box.setTopLeftPosition (20, 30);
                content->setCalloutPosition ({ 20, 30 });

                juce::Graphics g (image);
                content->paintEntireComponent (g, false);
                benchmark::DoNotOptimize (image.getPixelAt (10, 10));

                // The look-and-feel is detached and the content taken out of the box before the
                // scope ends. The box therefore holds neither when it is destroyed, and the
                // content is then freed by its unique_ptr.
                box.setLookAndFeel (nullptr);
                box.removeChildComponent (content.get());
            }

            drainMessages (state);
        }

        state.SetLabel ("2000 presets, 30 folders");
    }

    // Opening or closing a folder of the large library: the visible rows rebuilt and the call-out resized.
    void toggleFolderInLargeLibrary (benchmark::State& state)
    {
        // No open-state map is passed here.
        PresetCalloutContent content (buildLibraryRows(), [] (const juce::String&) {}, [] {}, [] {}, true, nullptr, [] {});
        content.setCalloutWidth (calloutWidth);
        content.setSize (calloutWidth, content.getHeight());

        for (auto _ : state)
        {
            // Toggling the same folder each iteration alternates between opening and closing it,
            // so both directions are averaged in.
            content.toggleFolder (0);
            benchmark::DoNotOptimize (content.getNumRows());
        }
    }

    // One paint of the call-out scrolled into the middle of the library: only the rows in view are drawn.
    void paintScrolledLargeCallout (benchmark::State& state)
    {
        PresetCalloutContent content (buildLibraryRows(), [] (const juce::String&) {}, [] {}, [] {}, true, nullptr, [] {});
        content.setCalloutWidth (calloutWidth);
        content.setSize (calloutWidth, content.getHeight());
        // The image is as tall as the whole content, so any scrolled view fits in it.
        juce::Image image (juce::Image::ARGB, calloutWidth, content.getHeight(), true);
        int position = 0;

        for (auto _ : state)
        {
            // Each iteration scrolls seven rows further and wraps after 2,000 rows' worth of
            // height.
            position = (position + 7 * PresetCalloutContent::rowHeight) % (numPresets * PresetCalloutContent::rowHeight);
            content.getListBox().getViewport()->setViewPosition (0, position);
            juce::Graphics g (image);
            content.paintEntireComponent (g, false);
            benchmark::DoNotOptimize (image.getPixelAt (10, 10));
        }
    }

    BENCHMARK (openLargePresetCallout)->Unit (benchmark::kMillisecond);
    BENCHMARK (toggleFolderInLargeLibrary)->Unit (benchmark::kMicrosecond);
    BENCHMARK (paintScrolledLargeCallout)->Unit (benchmark::kMicrosecond);
}

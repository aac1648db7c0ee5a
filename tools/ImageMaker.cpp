// Draws the editor's six images into resources/images (or the folder given with --out), and on
// request a mock-up of the editor for checking them against the layout (--preview <folder>).
// The drawing is deterministic: running it again gives the same files.

#include "imagemaker/BackgroundPainter.h"
#include "imagemaker/ControlImages.h"
#include "imagemaker/Lettering.h"
#include "imagemaker/PreviewPainter.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <utility>

namespace
{
    // Writes the image as PNG unless the file already holds exactly those bytes, so that an unchanged
    // image keeps its file (and the build does not embed it again).
    bool writePng (const juce::Image& image, const juce::File& file)
    {
        juce::MemoryOutputStream encoded;
        juce::PNGImageFormat png;

        if (! png.writeImageToStream (image, encoded))
            return false;

        juce::MemoryBlock existing;

        // The comparison is byte for byte on the encoded PNG, so it depends on the encoder giving
        // identical bytes for identical pixels. If the old file cannot be read, the code falls
        // through and rewrites it.
        if (file.existsAsFile() && file.loadFileAsData (existing) && existing == encoded.getMemoryBlock())
            return true;

        // The write's success is returned; run reports a failure and stops.
        return file.replaceWithData (encoded.getData(), encoded.getDataSize());
    }

    juce::String argumentAfter (const juce::StringArray& arguments, const juce::String& option)
    {
        const auto index = arguments.indexOf (option);
        // Only the first occurrence of the option counts. If the option is the last argument,
        // index + 1 is out of range and StringArray's operator[] yields an empty string, so the
        // option is treated as absent.
        return index >= 0 ? arguments[index + 1] : juce::String();
    }

    int run (const juce::StringArray& arguments)
    {
        const auto outArgument = argumentAfter (arguments, "--out");
        // A relative --out is taken from the current working directory; without --out the folder
        // defined by the build is used instead.
        const auto outFolder = juce::File::getCurrentWorkingDirectory().getChildFile (outArgument.isNotEmpty() ? outArgument : PIVRA_IMAGES_DIR);
        const auto previewArgument = argumentAfter (arguments, "--preview");
        const auto scaleArgument = argumentAfter (arguments, "--preview-scale");
        // The scale is clamped to 1–4. For example, "--preview-scale 8" gives 4, and text that is
        // not a number parses as 0 and becomes 1.
        const auto previewScale = scaleArgument.isNotEmpty() ? juce::jlimit (1.0f, 4.0f, scaleArgument.getFloatValue()) : 1.0f;

        // createDirectory also succeeds when the folder already exists, so reruns into the same
        // folder work.
        if (! outFolder.createDirectory())
        {
            std::cerr << "cannot create " << outFolder.getFullPathName() << "\n";
            return 1;
        }

        // One Lettering serves both the backgrounds and the previews.
        const imagemaker::Lettering lettering;
        imagemaker::ImageSet images;
        images.background = imagemaker::paintBackground (lettering, imagemaker::BackgroundVariant::plain);
        images.gritBackground = imagemaker::paintBackground (lettering, imagemaker::BackgroundVariant::grit);
        images.releaseKnob = imagemaker::paintReleaseKnob();
        images.filterKnob = imagemaker::paintFilterKnob();
        images.pinkThumb = imagemaker::paintPinkThumb();
        images.whiteThumb = imagemaker::paintWhiteThumb();

        // Each output file name is paired with a pointer into images, which outlives the loop.
        const std::pair<const char*, const juce::Image*> files[] {
            { "PIVRA_BG.png", &images.background },
            { "PIVRA_BG_GRIT.png", &images.gritBackground },
            { "PIVRA_KNOB_WHITE.png", &images.releaseKnob },
            { "PIVRA_SLIDER_PINK.png", &images.pinkThumb },
            { "PIVRA_SLIDER_WHITE.png", &images.whiteThumb },
            { "VUSK_KNOB_WHITE.png", &images.filterKnob },
        };

        for (const auto& [name, image] : files)
        {
            const auto file = outFolder.getChildFile (name);

            // The first failure ends the run with status 1; files already written stay as they
            // are.
            if (! writePng (*image, file))
            {
                std::cerr << "cannot write " << file.getFullPathName() << "\n";
                return 1;
            }

            // The size is read from disk, so an image left unchanged by writePng reports its
            // existing file's size.
            std::cout << file.getFullPathName() << "  " << image->getWidth() << " x " << image->getHeight()
                      << "  " << file.getSize() << " bytes\n";
        }

        if (previewArgument.isNotEmpty())
        {
            const auto previewFolder = juce::File::getCurrentWorkingDirectory().getChildFile (previewArgument);
            // The result is ignored here: a folder that cannot be made shows up as a write failure
            // below.
            previewFolder.createDirectory();

            imagemaker::PreviewScene plain;
            plain.inDb = 0.0f;
            plain.clampDb = -6.0f;
            plain.outDb = 4.0f;
            plain.releaseMs = 150.0f;
            plain.characters = { true, false, true, false, false, false };
            plain.levelDb = -9.0f;
            plain.reductionDb = 4.5f;

            // grit starts as a copy of plain, so every field not set below keeps plain's value.
            // gritWithSettings differs from grit only in settingsOpen.
            auto grit = plain;
            grit.grit = true;
            grit.characters = { true, true, false, false, true, false };
            grit.inDb = 12.0f;
            grit.clampDb = -14.0f;
            grit.outDb = -30.0f;
            grit.releaseMs = 600.0f;
            grit.showKnobValue = true;
            grit.levelDb = -2.0f;
            grit.reductionDb = 11.0f;

            auto gritWithSettings = grit;
            gritWithSettings.settingsOpen = true;

            const std::pair<const char*, const imagemaker::PreviewScene*> previews[] {
                { "pivra-preview.png", &plain },
                { "pivra-preview-grit.png", &grit },
                { "pivra-preview-settings.png", &gritWithSettings },
            };

            for (const auto& [name, scene] : previews)
            {
                const auto file = previewFolder.getChildFile (name);

                // The previews are painted from the same ImageSet that was just written, so they
                // show exactly those images. writePng also leaves an unchanged preview file alone.
                if (! writePng (imagemaker::paintPreview (lettering, images, *scene, previewScale), file))
                {
                    std::cerr << "cannot write " << file.getFullPathName() << "\n";
                    return 1;
                }

                std::cout << file.getFullPathName() << "\n";
            }
        }

        return 0;
    }
}

int main (int argc, char* argv[])
{
    // Keeps JUCE's GUI framework set up for the whole run, which the image and font code below
    // relies on.
    const juce::ScopedJuceInitialiser_GUI framework;
    // argv + 1 skips the program's own name, so only the real arguments are searched.
    return run (juce::StringArray (argv + 1, argc - 1));
}

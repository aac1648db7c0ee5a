/*
 * Draws the dialogs in the embedded typefaces. Text fields get a filled box with 12-pixel corners
 * in their background colour, and a 2-pixel white ring only while they have the focus.
 */
#include "toolkit/dialog/QelDialogLookAndFeel.h"

#include "toolkit/EmbeddedTypefaces.h"

namespace QelDialog
{
namespace
{
    // Shared by the fill and the ring, so the ring follows the box's corners exactly.
    constexpr float fieldCornerSize = 12.0f;
}

juce::Typeface::Ptr QelDialogLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    return EmbeddedTypefaces::typefaceForLookAndFeel (font);
}

void QelDialogLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height), fieldCornerSize);
}

void QelDialogLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // True counts the editor's child components, so the ring stays while focus is inside the
    // field.
    if (! editor.hasKeyboardFocus (true))
        return;

    g.setColour (juce::Colours::white);
    // The half-pixel inset and the shrink by one keep the edges on pixel centres within the
    // field's bounds.
    g.drawRoundedRectangle (0.5f, 0.5f, static_cast<float> (width) - 1.0f, static_cast<float> (height) - 1.0f,
                            fieldCornerSize, 2.0f);
}
}

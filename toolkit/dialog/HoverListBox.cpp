/*
 * Tracks the row under the mouse by listening to mouse moves on the viewport's viewed component
 * and converting each event into this box's coordinates. The listener is attached once: from the
 * constructor, or from the first resized that finds a viewed component. The destructor detaches it
 * only if that component still exists. A change of row repaints just the row left and the row
 * entered, and leaving the box clears the hover.
 */
#include "toolkit/dialog/HoverListBox.h"

#include <utility>

namespace QelDialog
{
    HoverListBox::HoverListBox (const juce::String& componentName, juce::ListBoxModel* model)
        : juce::ListBox (componentName, model)
    {
        // The viewed component may not exist yet; resized tries again.
        listenToViewedComponent();
    }

    HoverListBox::~HoverListBox()
    {
        // The SafePointer skips removal when the viewed component has already been destroyed.
        if (mouseListenerAdded)
            if (auto* viewed = listenedComponent.getComponent())
                viewed->removeMouseListener (this);
    }

    void HoverListBox::listenToViewedComponent()
    {
        // Guards against registering twice, which would deliver each move twice.
        if (mouseListenerAdded)
            return;

        if (auto* viewport = getViewport())
        {
            if (auto* viewed = viewport->getViewedComponent())
            {
                // Passing true also catches moves over the row components nested inside the viewed
                // component.
                viewed->addMouseListener (this, true);
                listenedComponent = viewed;
                mouseListenerAdded = true;
            }
        }
    }

    void HoverListBox::resized()
    {
        juce::ListBox::resized();
        listenToViewedComponent();
    }

    void HoverListBox::mouseMove (const juce::MouseEvent& e)
    {
        juce::ListBox::mouseMove (e);
        trackRowUnderMouse (e);
    }

    void HoverListBox::mouseDrag (const juce::MouseEvent& e)
    {
        juce::ListBox::mouseDrag (e);
        trackRowUnderMouse (e);
    }

    void HoverListBox::mouseExit (const juce::MouseEvent& e)
    {
        juce::ListBox::mouseExit (e);

        // Repaints the old row so its hover fill disappears, after hoveredRow is already -1.
        if (hoveredRow != -1)
            repaintRow (std::exchange (hoveredRow, -1));
    }

    // Events from row components arrive in their own coordinates, so the position is converted to
    // this box before the row lookup, which gives -1 for a position on no row.
    void HoverListBox::trackRowUnderMouse (const juce::MouseEvent& e)
    {
        // Fixed row heights: the row is computed from the position, never searched.
        const auto position = e.getEventRelativeTo (this).getPosition();
        const int row = getRowContainingPosition (position.x, position.y);

        if (row == hoveredRow)
            return;

        const int oldRow = std::exchange (hoveredRow, row);

        // Only the two affected rows repaint, and a -1 on either side skips its repaint.
        if (oldRow >= 0)
            repaintRow (oldRow);

        if (row >= 0)
            repaintRow (row);
    }
}

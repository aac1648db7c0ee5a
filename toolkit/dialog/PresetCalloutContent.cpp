/*
 * Shows the preset menu inside a call-out: folder headers, the presets under each one, separators
 * and save and delete action rows. allRows keeps the full list. visibleRows is what the list box
 * shows, rebuilt by dropping the presets of folders closed in the open-state map. Clicking a
 * header toggles it and scrolls it to the top. Clicking a preset or action row calls the matching
 * callback once and then onDismiss. The content's height follows the visible row count, and each
 * resize puts the surrounding CallOutBox back at a fixed position.
 */
#include "toolkit/dialog/PresetCalloutContent.h"

#include "toolkit/EmbeddedTypefaces.h"
#include "toolkit/GlassPanel.h"
#include "toolkit/ThemeColours.h"

#include <optional>
#include <utility>

namespace QelDialog
{
    namespace
    {
        // hoverFill marks the row under the mouse. selectedFill marks the current preset and a
        // selected, enabled action row.
        const juce::Colour hoverFill = ThemeColours::lightGrey.withAlpha (static_cast<juce::uint8> (0xD9));
        const juce::Colour selectedFill = ThemeColours::nearBlack;
        const juce::Colour textColour = ThemeColours::white;
    }

    // Rows come in display order: each preset belongs to the nearest folder header above it.
    PresetCalloutContent::PresetCalloutContent (juce::Array<PresetRow> rows,
                                                std::function<void (const juce::String&)> presetChosenCallback,
                                                std::function<void()> saveCallback,
                                                std::function<void()> deleteCallback,
                                                bool deleteEnabled,
                                                OpenStateMap* folderOpenStates,
                                                std::function<void()> dismissCallback)
        : visibleRows (std::move (rows)),
          openStates (folderOpenStates),
          onDismiss (std::move (dismissCallback)),
          onPresetChosen (std::move (presetChosenCallback)),
          onSave (std::move (saveCallback)),
          onDelete (std::move (deleteCallback)),
          canDelete (deleteEnabled)
    {
        setOpaque (false);
        addAndMakeVisible (listBox);

        listBox.setMultipleSelectionEnabled (false);
        listBox.setRowHeight (rowHeight);
        listBox.setColour (juce::ListBox::backgroundColourId, juce::Colour (0x00000000));
        listBox.setColour (juce::ListBox::outlineColourId, juce::Colour (0x00000000));
        listBox.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colours::white.withAlpha (0.5f));
        listBox.getVerticalScrollBar().setColour (juce::ScrollBar::trackColourId, ThemeColours::charcoal);

        // visibleRows starts as a copy of the rows only until the rebuild below filters it from
        // allRows.
        allRows = visibleRows;

        // Folders seen for the first time open; known ones keep the state the creator's map remembers.
        auto& states = openStateMap();

        for (const auto& row : allRows)
            if (row.kind == PresetRowKind::folderHeader)
                states.emplace (row.openStateKey(), true);

        rebuildVisibleRows();

        // The scroll waits for the first resized, when the list box has bounds to scroll within.
        if (firstVisibleCurrentRow() >= 0)
            scrollToCurrentPending = true;

        setWantsKeyboardFocus (true);
    }

    PresetCalloutContent::~PresetCalloutContent() = default;

    // With a stored position, updateCalloutSize returns the box here after each resize; without
    // one it keeps the box wherever it already is.
    void PresetCalloutContent::setCalloutPosition (juce::Point<int> topLeft) noexcept
    {
        calloutPosition = topLeft;
        hasCalloutPosition = true;
    }

    //==============================================================================
    bool PresetCalloutContent::isKeyOpen (const juce::String& key) const
    {
        // A key with no entry counts as open, which matches the default the constructor gives new
        // folders.
        const auto& states = openStateMap();
        const auto found = states.find (key);
        return found == states.end() || found->second;
    }

    bool PresetCalloutContent::isFolderOpen (int row) const
    {
        // Rows outside the list read as open.
        if (! juce::isPositiveAndBelow (row, visibleRows.size()))
            return true;

        return isKeyOpen (visibleRows.getReference (row).openStateKey());
    }

    void PresetCalloutContent::toggleFolder (int row)
    {
        if (! juce::isPositiveAndBelow (row, visibleRows.size()))
            return;

        // A copy: the rebuild replaces the row it came from.
        const auto key = visibleRows.getReference (row).openStateKey();
        // In C++17 the right side of a built-in assignment is evaluated first, so the read sees
        // the old state before operator[] can insert a default false for a missing key.
        openStateMap()[key] = ! isFolderOpen (row);
        rebuildVisibleRows();
        // Scrolling the header to the top leaves the folder's newly opened presets below it in
        // view.
        scrollFolderRowToTop (key);
    }

    // Counts only preset rows, so when the current preset sits in a closed folder this gives -1.
    int PresetCalloutContent::firstVisibleCurrentRow() const noexcept
    {
        for (int i = 0; i < visibleRows.size(); ++i)
            if (visibleRows.getReference (i).kind == PresetRowKind::preset && visibleRows.getReference (i).isCurrent)
                return i;

        return -1;
    }

    // For example, with headers A (closed) and B (open), allRows A, p1, p2, B, p3, separator, save
    // becomes A, B, p3, separator, save.
    void PresetCalloutContent::rebuildVisibleRows()
    {
        auto* viewport = listBox.getViewport();
        const auto viewPosition = viewport != nullptr ? viewport->getViewPosition() : juce::Point<int>();

        visibleRows.clearQuick();
        visibleRows.ensureStorageAllocated (allRows.size());
        // Presets placed before any header always show.
        bool folderOpen = true;

        for (const auto& row : allRows)
        {
            switch (row.kind)
            {
                case PresetRowKind::folderHeader:
                    folderOpen = isKeyOpen (row.openStateKey());
                    visibleRows.add (row);
                    break;

                case PresetRowKind::preset:
                    if (folderOpen)
                        visibleRows.add (row);
                    break;

                case PresetRowKind::separator:
                case PresetRowKind::saveAction:
                case PresetRowKind::deleteAction:
                    visibleRows.add (row);
                    break;
            }
        }

        // updateContent and the resize can move the view, so the saved scroll position is restored
        // after both; setViewPosition clamps it to the new range.
        listBox.updateContent();
        updateCalloutSize();

        if (viewport != nullptr)
            viewport->setViewPosition (viewPosition);

        // Selection is realigned with the current preset, because after filtering the old selected
        // index may point at a different row.
        if (const int current = firstVisibleCurrentRow(); current >= 0)
            listBox.selectRow (current, true, true);
        else
            listBox.deselectAllRows();

        repaint();
    }

    void PresetCalloutContent::updateCalloutSize()
    {
        // For example, with 25 visible rows and a maxShownRows below that, the height is
        // maxShownRows * rowHeight + 2 * panelInset, and the list scrolls the rest; with fewer
        // rows the panel shrinks to fit them.
        const int height = rowHeight * juce::jmin (maxShownRows, visibleRows.size()) + 2 * panelInset;
        const int width = calloutWidth > 0 ? calloutWidth : getWidth();

        auto* box = findParentComponentOfClass<juce::CallOutBox>();

        // Before it sits inside a CallOutBox, the content only sizes itself.
        if (box == nullptr)
        {
            if (getWidth() != width || getHeight() != height)
                setSize (width, height);

            return;
        }

        const auto target = hasCalloutPosition ? calloutPosition : box->getPosition();

        // A new content size makes the box place itself against its target again: put it back.
        if (getWidth() != width || getHeight() != height)
            setSize (width, height);

        if (box->getWidth() != width || box->getHeight() != height)
            box->setSize (width, height);

        // Runs even when no size changed, so the box returns to its target after every rebuild.
        box->setTopLeftPosition (target);

        // ...and once more after anything the box does on its own in the meantime.
        juce::Timer::callAfterDelay (1, [safeBox = juce::Component::SafePointer<juce::CallOutBox> (box), target]
        {
            if (auto* b = safeBox.getComponent())
                b->setTopLeftPosition (target);
        });
    }

    void PresetCalloutContent::setViewTop (int rowIndex)
    {
        if (auto* viewport = listBox.getViewport())
            viewport->setViewPosition (viewport->getViewPositionX(), rowIndex * rowHeight); // clamped to the scrollable range
        else
            listBox.scrollToEnsureRowIsOnscreen (rowIndex);
    }

    void PresetCalloutContent::scrollFolderRowToTop (const juce::String& key)
    {
        // An empty key or an empty list scrolls nothing, and a key with no matching header leaves
        // the view as it is.
        if (key.isEmpty() || visibleRows.isEmpty())
            return;

        for (int i = 0; i < visibleRows.size(); ++i)
        {
            const auto& row = visibleRows.getReference (i);

            if (row.kind == PresetRowKind::folderHeader && row.openStateKey() == key)
            {
                setViewTop (i);
                return;
            }
        }
    }

    //==============================================================================
    void PresetCalloutContent::paint (juce::Graphics& g)
    {
        auto style = makeCalloutPanelStyle (ThemeColours::midGrey);
        style.cornerRadius = 12.0f;
        drawGlassPanel (g, getLocalBounds().toFloat(), style);
    }

    void PresetCalloutContent::resized()
    {
        // The list is inset by panelInset on every side, which matches the 2 * panelInset added in
        // updateCalloutSize, so exactly the counted rows fit.
        listBox.setBounds (panelInset, panelInset,
                           juce::jmax (0, getWidth() - 2 * panelInset),
                           juce::jmax (0, getHeight() - 2 * panelInset));

        // The flag clears on the first resized whether or not a scroll follows, so later resizes
        // caused by folder toggles do not jump back to the current preset.
        if (! std::exchange (scrollToCurrentPending, false))
            return;

        const int current = firstVisibleCurrentRow();

        if (current < 0)
            return;

        listBox.selectRow (current, true, true);

        // The current preset shows as the second row, so the one above it gives context.
        setViewTop (juce::jmax (current - 1, 0));
    }

    //==============================================================================
    int PresetCalloutContent::getNumRows()
    {
        return visibleRows.size();
    }

    void PresetCalloutContent::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
    {
        if (! juce::isPositiveAndBelow (row, visibleRows.size()))
            return;

        const auto& item = visibleRows.getReference (row);
        // w keeps 20 px free at the right, where the folder icon is centred on x = w.
        const float w = (float) juce::jmax (width - 20, 0);
        const float h = (float) juce::jmax (height, 0);
        const bool hovered = row == listBox.getHoveredRow();
        const bool isAction = item.kind == PresetRowKind::saveAction || item.kind == PresetRowKind::deleteAction;

        std::optional<juce::Colour> fill;

        if (item.kind == PresetRowKind::preset)
        {
            // The current preset is always filled, whatever the hover or selection; other presets
            // are filled only while hovered.
            if (item.isCurrent)
                fill = selectedFill;
            else if (hovered)
                fill = hoverFill;
        }
        else if (isAction)
        {
            // A disabled delete row never shows the selected fill, but still shows the hover fill.
            const bool enabled = item.kind == PresetRowKind::saveAction || canDelete;

            if (enabled && rowIsSelected)
                fill = selectedFill;
            else if (hovered)
                fill = hoverFill;
        }

        if (fill.has_value())
        {
            g.setColour (*fill);
            // A rounded pill inset 4 px at the sides and 2 px at the top and bottom, floored at
            // zero size.
            g.fillRoundedRectangle (4.0f, 2.0f, (float) juce::jmax (width - 8, 0), (float) juce::jmax (height - 4, 0), 12.0f);
        }

        const auto drawLabel = [&] (const juce::String& text, juce::Rectangle<float> area)
        {
            g.drawText (text, area, juce::Justification::centredLeft, true);
        };

        switch (item.kind)
        {
            case PresetRowKind::folderHeader:
                g.setFont (makeMontserratBoldFont (18.0f));
                g.setColour (textColour);
                // The label leaves 26 px, or all of w when w is narrower, for the folder icon.
                drawLabel (item.label, { 10.0f, 0.0f, w - juce::jmin (w, 26.0f), h });
                drawFolderIcon (g, { w - 10.0f, 6.0f, 20.0f, (float) juce::jmax (height - 12, 0) },
                                isFolderOpen (row) ? 0.9f : 0.45f);
                break;

            case PresetRowKind::preset:
                g.setFont (makeMontserratFontWithFallback (17.0f));
                g.setColour (textColour);

                if (item.isCurrent)
                {
                    const float s = juce::jmin (w, 16.0f);
                    // The tick sits in a column at most 16 px wide, and the label starts after it.
                    drawCurrentPresetMark (g, { 12.0f, 6.0f, juce::jmax (s - 4.0f, 0.0f), (float) juce::jmax (height - 12, 0) });
                    g.setColour (textColour);
                    drawLabel ("  " + item.label, { s + 10.0f, 0.0f, w - s, h });
                }
                else
                {
                    // Without a tick, leading spaces push the label right instead of moving its
                    // area.
                    drawLabel ("       " + item.label, { 10.0f, 0.0f, w, h });
                }
                break;

            case PresetRowKind::separator:
                g.setColour (juce::Colours::black);
                g.drawHorizontalLine (height / 2, 8.0f, (float) (width - 8));
                break;

            case PresetRowKind::saveAction:
                g.setFont (makeMontserratFontWithFallback (17.0f));
                g.setColour (textColour);
                drawLabel ("Save Preset", { 10.0f, 0.0f, w, h });
                break;

            case PresetRowKind::deleteAction:
                g.setFont (makeMontserratFontWithFallback (17.0f));
                // A disabled delete row has its text drawn in nearBlack.
                g.setColour (canDelete ? textColour : ThemeColours::nearBlack);
                drawLabel ("Delete Current Preset", { 10.0f, 0.0f, w, h });
                break;
        }
    }

    // A three-point tick placed by fractions of the area, so it scales with the row height.
    void PresetCalloutContent::drawCurrentPresetMark (juce::Graphics& g, juce::Rectangle<float> area)
    {
        const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

        juce::Path tick;
        tick.startNewSubPath (x + 0.15f * w, y + 0.55f * h);
        tick.lineTo (x + 0.4f * w, y + 0.8f * h);
        tick.lineTo (x + 0.85f * w, y + 0.2f * h);

        g.setColour (juce::Colours::white);
        g.strokePath (tick, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    void PresetCalloutContent::drawFolderIcon (juce::Graphics& g, juce::Rectangle<float> area, float opacity)
    {
        // The icon is drawn in the largest square centred in the area. Its corner radius is 0.18
        // of the side, capped at 3 px: with an 18 px side, r = min(3.24, 3) = 3. The tab rises to
        // 0.18 of the side and the body starts at 0.33.
        const float m = juce::jmin (area.getWidth(), area.getHeight());
        const auto square = juce::Rectangle<float> (m, m).withCentre (area.getCentre());
        const float l = square.getX(), t = square.getY();
        const float r = juce::jmin (0.18f * m, 3.0f);
        const float shoulder = t + 0.33f * m;

        juce::Path folder;
        folder.startNewSubPath (l + r, shoulder);
        folder.lineTo (l + 0.1f * m, shoulder);
        folder.lineTo (l + 0.2f * m, t + 0.18f * m);
        folder.lineTo (l + 0.65f * m, t + 0.18f * m);
        folder.lineTo (l + 0.75f * m, shoulder);
        folder.lineTo (l + m - r, shoulder);
        folder.quadraticTo (l + m, shoulder, l + m, shoulder + r);
        folder.lineTo (l + m, t + m - r);
        folder.quadraticTo (l + m, t + m, l + m - r, t + m);
        folder.lineTo (l + r, t + m);
        folder.quadraticTo (l, t + m, l, t + m - r);
        folder.lineTo (l, shoulder + r);
        folder.quadraticTo (l, shoulder, l + r, shoulder);

        // Opacity from 0 to 1 maps to an alpha byte, rounded and clamped to 0..255.
        const auto alpha = (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (opacity * 255.0f));
        g.setColour (juce::Colours::white.withAlpha (alpha));
        g.strokePath (folder, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    //==============================================================================
    void PresetCalloutContent::callDismissIfAlive (const juce::Component::SafePointer<PresetCalloutContent>& content)
    {
        if (auto* live = content.getComponent())
        {
            const auto dismiss = live->onDismiss;

            if (dismiss != nullptr)
                dismiss();
        }
    }

    void PresetCalloutContent::listBoxItemClicked (int row, const juce::MouseEvent&)
    {
        if (! juce::isPositiveAndBelow (row, visibleRows.size()))
            return;

        // Header and separator clicks are handled first and do not use up the single delivery.
        const auto kind = visibleRows.getReference (row).kind;

        if (kind == PresetRowKind::folderHeader)
        {
            toggleFolder (row);
            listBox.deselectAllRows();
            return;
        }

        if (kind == PresetRowKind::separator)
        {
            listBox.deselectAllRows();
            return;
        }

        // Everything below ends in the dismissal, once: a second click before the call-out has gone (a
        // double click, or the row clicked on press and again on release) delivers nothing.
        if (std::exchange (resultDelivered, true))
            return;

        // The callbacks may delete this content: copies only, and `this` only while the pointer says so.
        const juce::Component::SafePointer<PresetCalloutContent> self (this);

        if (kind == PresetRowKind::preset)
        {
            listBox.selectRow (row, true, true);
            const auto chosen = onPresetChosen;
            // The row's key, not its label, goes to the callback.
            const auto key = visibleRows.getReference (row).key;

            if (chosen != nullptr)
                chosen (key);
        }
        else if (kind == PresetRowKind::saveAction)
        {
            const auto save = onSave;

            if (save != nullptr)
                save();
        }
        else if (kind == PresetRowKind::deleteAction && canDelete)
        {
            // A disabled delete row calls nothing, but the click still uses up the delivery and
            // dismisses.
            const auto remove = onDelete;

            if (remove != nullptr)
                remove();
        }

        // Dismisses last, after the chosen callback, and only if that callback left this content
        // alive.
        callDismissIfAlive (self);
    }
}

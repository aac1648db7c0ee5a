#pragma once

#include "toolkit/dialog/HoverListBox.h"
#include "toolkit/dialog/PresetRow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>

namespace QelDialog
{
    // The content of the preset browser's call-out: a glass panel around a scrolling list of folder headers
    // (click to open or close), presets (a tick on the current one), a separator and the two actions. It
    // sizes itself and the enclosing call-out to the visible rows and keeps the call-out's top-left corner
    // where its creator put it. Loading, saving and deleting happen in the callbacks; each is called through
    // a copy, so it may destroy the content. One result per content: clicks racing the closing (a double
    // click) deliver nothing more.
    class PresetCalloutContent : public juce::Component,
                                 public juce::ListBoxModel
    {
    public:
        using OpenStateMap = std::map<juce::String, bool>;

        // openStates belongs to the creator and must outlive the content; null keeps the states here.
        PresetCalloutContent (juce::Array<PresetRow> rows,
                              std::function<void (const juce::String&)> presetChosenCallback,
                              std::function<void()> saveCallback,
                              std::function<void()> deleteCallback,
                              bool deleteEnabled,
                              OpenStateMap* folderOpenStates,
                              std::function<void()> dismissCallback);
        ~PresetCalloutContent() override;

        // Set by the creator once the content sits in its call-out: the width and the corner to keep.
        void setCalloutWidth (int width) noexcept { calloutWidth = width; }
        void setCalloutPosition (juce::Point<int> topLeft) noexcept;

        bool isFolderOpen (int row) const;
        void toggleFolder (int row);
        void rebuildVisibleRows();
        void updateCalloutSize();
        void scrollFolderRowToTop (const juce::String& key);

        const juce::Array<PresetRow>& getVisibleRows() const noexcept { return visibleRows; }
        HoverListBox& getListBox() noexcept { return listBox; }

        static void drawCurrentPresetMark (juce::Graphics& g, juce::Rectangle<float> area);
        static void drawFolderIcon (juce::Graphics& g, juce::Rectangle<float> area, float opacity);

        void paint (juce::Graphics& g) override;
        void resized() override;

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent& e) override;

        static constexpr int rowHeight = 28;
        static constexpr int maxShownRows = 14;
        static constexpr int panelInset = 4;

    private:
        OpenStateMap& openStateMap() noexcept { return openStates != nullptr ? *openStates : ownOpenStates; }
        const OpenStateMap& openStateMap() const noexcept { return openStates != nullptr ? *openStates : ownOpenStates; }
        bool isKeyOpen (const juce::String& key) const;
        int firstVisibleCurrentRow() const noexcept;
        void setViewTop (int rowIndex);

        static void callDismissIfAlive (const juce::Component::SafePointer<PresetCalloutContent>& content);

        juce::Array<PresetRow> visibleRows;
        juce::Array<PresetRow> allRows;
        OpenStateMap* openStates = nullptr;
        OpenStateMap ownOpenStates;
        std::function<void()> onDismiss;
        std::function<void (const juce::String&)> onPresetChosen;
        std::function<void()> onSave;
        std::function<void()> onDelete;
        bool canDelete = false;
        juce::Point<int> calloutPosition;
        bool hasCalloutPosition = false;
        int calloutWidth = 0;
        bool scrollToCurrentPending = false;
        bool resultDelivered = false;
        HoverListBox listBox { "PresetList", this };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetCalloutContent)
    };
}

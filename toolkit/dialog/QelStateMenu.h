#pragma once

#include "toolkit/BarButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace QelDialog
{
    // The four actions on a slot, shown by the editor in a call-out beside the "A" or "B" button. The menu
    // knows nothing of slots or clipboards: each item runs the owner's callback and then the dismiss
    // callback, so any choice closes the menu. One choice per menu: a second click that races the closing
    // (a double click) delivers nothing.
    class QelStateMenu : public juce::Component
    {
    public:
        QelStateMenu (const juce::String& firstItemCaption, bool pasteEnabled,
                      std::function<void()> onFirstItem, std::function<void()> onCopy,
                      std::function<void()> onPaste, std::function<void()> onReset,
                      std::function<void()> dismissCallback);
        ~QelStateMenu() override = default;

        // Transparent: the call-out's look-and-feel draws no box either.
        void paint (juce::Graphics&) override {}
        void resized() override;

        static constexpr int rowHeight = 32;

    private:
        // What an item's onClick holds. The owner's callback may delete the menu and with it the button
        // that holds this action: everything needed is copied out before anything is called.
        struct StateMenuItemAction
        {
            juce::Component::SafePointer<QelStateMenu> menu;
            std::function<void()> callback;

            void operator()() const;
        };

        void configureItem (BarButton& item, std::function<void()> callback,
                            bool topLeft, bool topRight, bool bottomLeft, bool bottomRight);

        BarButton firstItem;
        BarButton copyItem;
        BarButton pasteItem;
        BarButton resetItem;
        std::function<void()> onDismiss;
        bool choiceMade = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QelStateMenu)
    };
}

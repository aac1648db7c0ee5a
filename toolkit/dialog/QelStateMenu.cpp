/*
 * Stacks four left-aligned menu rows. The first item's caption comes from the owner; copy, paste
 * and reset are fixed. Each row's click goes through a StateMenuItemAction that guards the
 * choiceMade flag. It runs that row's callback and then the shared dismiss callback, provided the
 * menu still exists.
 */
#include "toolkit/dialog/QelStateMenu.h"

#include "toolkit/EmbeddedTypefaces.h"

namespace QelDialog
{
    QelStateMenu::QelStateMenu (const juce::String& firstItemCaption, bool pasteEnabled,
                                std::function<void()> onFirstItem, std::function<void()> onCopy,
                                std::function<void()> onPaste, std::function<void()> onReset,
                                std::function<void()> dismissCallback)
        : firstItem (firstItemCaption, makeMontserratFont (18.0f)),
          copyItem ("Copy state", makeMontserratFont (18.0f)),
          pasteItem ("Paste state", makeMontserratFont (18.0f)),
          resetItem ("Reset to default", makeMontserratFont (18.0f)),
          onDismiss (std::move (dismissCallback))
    {
        // paint draws nothing, so everything behind the rows shows through.
        setOpaque (false);

        // Only the first row rounds its top corners and only reset its bottom ones, so the stack
        // reads as one rounded block.
        configureItem (firstItem, std::move (onFirstItem), true, true, false, false);
        configureItem (copyItem, std::move (onCopy), false, false, false, false);
        configureItem (pasteItem, std::move (onPaste), false, false, false, false);
        configureItem (resetItem, std::move (onReset), false, false, true, true);

        // A disabled paste row cannot be clicked, so its callback never runs.
        pasteItem.setEnabled (pasteEnabled);
    }

    void QelStateMenu::configureItem (BarButton& item, std::function<void()> callback,
                                      bool topLeft, bool topRight, bool bottomLeft, bool bottomRight)
    {
        addAndMakeVisible (item);

        // The setters repaint themselves.
        item.setLightText (true);
        item.setTextJustification (juce::Justification::centredLeft);
        item.setTextInset (16);
        item.setHoverFillStyle (true);
        item.setHoverOutline (true);
        item.setRoundedCorners (12.0f, topLeft, topRight, bottomLeft, bottomRight);

        // The action refers to the menu weakly, so a click after the menu is deleted finds a null
        // pointer and does nothing.
        item.onClick = StateMenuItemAction { juce::Component::SafePointer<QelStateMenu> (this), std::move (callback) };
    }

    void QelStateMenu::StateMenuItemAction::operator()() const
    {
        // Locals only from here on: this action lives in a button the callback may destroy.
        const auto target = menu;
        const auto itemCallback = callback;

        if (target == nullptr || target->choiceMade)
            return;

        // Set before the callback runs, so a click arriving during or after it is ignored.
        target->choiceMade = true;

        // A row with no callback still closes the menu.
        if (itemCallback != nullptr)
            itemCallback();

        // The menu may be gone now; a copy of its dismiss callback survives whatever that call deletes.
        if (auto* liveMenu = target.getComponent())
        {
            const auto dismiss = liveMenu->onDismiss;

            if (dismiss != nullptr)
                dismiss();
        }
    }

    void QelStateMenu::resized()
    {
        const int width = getWidth();
        int top = 0;

        for (auto* item : { &firstItem, &copyItem, &pasteItem, &resetItem })
        {
            // Rows are 32 pixels tall and clipped to the remaining height. A 100-pixel menu gets
            // 32, 32, 32 and 4.
            const int h = juce::jlimit (0, rowHeight, getHeight() - top);
            item->setBounds (0, top, width, h);
            top += h;
        }
    }
}

#pragma once

#include "toolkit/dialog/DialogParent.h"
#include "toolkit/dialog/EmbeddedDialogHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <memory>
#include <vector>

// The editor's dialog hosting in small: the overlays it owns (oldest first), something under them that
// records presses, and the keys that no dialog used.
namespace DialogTest
{
    struct PressProbe final : juce::Component
    {
        void mouseDown (const juce::MouseEvent&) override { ++presses; }
        int presses = 0;
    };

    // Like the editor, it keeps an open dialog in charge of the keys: the window's focus-in may arrive after
    // a dialog opened (it does so late and irregularly under Xvfb) and would give the focus to the window's
    // own component; the parent hands it back to where it was in the top dialog.
    struct Parent final : juce::Component, QelDialog::DialogParent, juce::FocusChangeListener
    {
        explicit Parent (juce::Image backgroundImage = {}) : background (std::move (backgroundImage))
        {
            setSize (800, 480);
            setWantsKeyboardFocus (true);
            addAndMakeVisible (underneath);
            underneath.setBounds (getLocalBounds());
            juce::Desktop::getInstance().addFocusChangeListener (this);
        }

        ~Parent() override
        {
            juce::Desktop::getInstance().removeFocusChangeListener (this);

            for (auto& host : hosts)
                host->setLookAndFeel (nullptr);
        }

        juce::Component* hostDialogOverlay (std::unique_ptr<juce::Component>& host) override
        {
            if (host == nullptr || refuseOverlays)
                return nullptr;

            auto* hosted = host.get();
            hosts.push_back (std::move (host));
            addAndMakeVisible (*hosted);
            hosted->setBounds (getLocalBounds());
            hosted->toFront (true);

            if (hosted->isShowing())
                hosted->grabKeyboardFocus();

            return hosted;
        }

        void removeDialogOverlay (juce::Component* host) override
        {
            const auto found = std::find_if (hosts.begin(), hosts.end(), [host] (const auto& h) { return h.get() == host; });

            if (host == nullptr || found == hosts.end())
                return;

            host->setLookAndFeel (nullptr);

            if (auto* dialogHost = dynamic_cast<QelDialog::EmbeddedDialogHost*> (host))
                dialogHost->setOnResult ({});

            removeChildComponent (host);
            hosts.erase (found);

            if (! hosts.empty())
            {
                hosts.back()->toFront (true);

                if (hosts.back()->isShowing())
                    hosts.back()->grabKeyboardFocus();
            }
        }

        QelDialog::EmbeddedDialogHost* topHost() const
        {
            return hosts.empty() ? nullptr : dynamic_cast<QelDialog::EmbeddedDialogHost*> (hosts.back().get());
        }

        template <typename Content>
        Content* topContent() const
        {
            auto* host = topHost();
            return host != nullptr ? dynamic_cast<Content*> (host->getContent()) : nullptr;
        }

        void paint (juce::Graphics& g) override
        {
            if (background.isValid())
                g.drawImage (background, getLocalBounds().toFloat());
            else
                g.fillAll (juce::Colour (0xFF5A6470));
        }

        void globalFocusChanged (juce::Component* focused) override
        {
            if (focused != nullptr && ! hosts.empty() && hosts.back()->isParentOf (focused))
                focusInTopDialog = focused;
        }

        void focusGained (FocusChangeType) override
        {
            // (A host on its way out is no longer showing.)
            if (hosts.empty() || ! hosts.back()->isShowing())
                return;

            if (auto* last = focusInTopDialog.getComponent(); last != nullptr && last->isShowing() && hosts.back()->isParentOf (last))
                last->grabKeyboardFocus();
            else
                hosts.back()->grabKeyboardFocus();
        }

        // Tab is left to the window, which moves the focus with it.
        bool keyPressed (const juce::KeyPress& key) override
        {
            if (key.isKeyCode (juce::KeyPress::tabKey))
                return false;

            keysThatFellThrough.add (key);
            return true;
        }

        juce::Image background;
        PressProbe underneath;
        std::vector<std::unique_ptr<juce::Component>> hosts;
        juce::Array<juce::KeyPress> keysThatFellThrough;
        bool refuseOverlays = false;
        juce::Component::SafePointer<juce::Component> focusInTopDialog;
    };
}

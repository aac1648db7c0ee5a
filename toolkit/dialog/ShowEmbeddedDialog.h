#pragma once

#include "toolkit/dialog/DialogCompletion.h"
#include "toolkit/dialog/DialogParent.h"
#include "toolkit/dialog/EmbeddedDialogHost.h"

#include <functional>
#include <memory>
#include <utility>

namespace QelDialog
{
    template <typename Content>
    using MakeContent = std::function<std::unique_ptr<Content>()>;

    // Wires a content up once its host is on screen and focused; content or host may already be gone.
    template <typename Content>
    using SetUpContent = std::function<void (Content* content, juce::Component* host, DialogCompletion completion)>;

    template <typename Content>
    using ContentResult = std::function<void (Content* content, int result)>;

    // Shows a dialog over the parent and returns at once; the first result arrives later, exactly once,
    // through `result`. With no parent (or one that is not a component) or no content nothing is shown and
    // every callback is released uncalled.
    template <typename Content>
    void showEmbeddedDialog (DialogParent* parent, MakeContent<Content> make, SetUpContent<Content> setup,
                             ContentResult<Content> result)
    {
        auto* parentComponent = dynamic_cast<juce::Component*> (parent);

        if (parentComponent == nullptr || ! make)
            return;

        auto madeContent = make();

        if (madeContent == nullptr)
            return;

        juce::Component::SafePointer<Content> content (madeContent.get());
        auto host = EmbeddedDialogHost::create (std::move (madeContent), {});
        juce::Component::SafePointer<juce::Component> hostRef (host.get());

        DialogCompletion::ResultCallback forward;

        if (result)
            forward = [callback = std::move (result)] (juce::Component& c, int r) { callback (static_cast<Content*> (&c), r); };

        const DialogCompletion completion (parentComponent, content.getComponent(), host.get(), std::move (forward));
        host->setOnResult (completion);

        std::unique_ptr<juce::Component> handedOver (std::move (host));
        parent->hostDialogOverlay (handedOver);

        // A parent that refused the overlay left it here: it goes now, unseen, and nothing is wired.
        if (handedOver != nullptr)
            return;

        if (setup)
            setup (content.getComponent(), hostRef.getComponent(), completion);
    }
}

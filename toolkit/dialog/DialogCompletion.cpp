#include "toolkit/dialog/DialogCompletion.h"

#include "toolkit/dialog/DialogParent.h"

namespace QelDialog
{
DialogCompletion::DialogCompletion (juce::Component* p, juce::Component* c, juce::Component* h, ResultCallback callback)
    : parent (p), content (c), host (h), resultCallback (std::move (callback)),
      done (std::make_shared<std::atomic<bool>> (false))
{
}

void DialogCompletion::operator() (int result) const
{
    // The copy being called usually lives in the host or a button that the removal destroys: deliver from a
    // local copy and touch nothing of this one afterwards.
    const auto local = *this;
    local.deliver (result);
}

bool DialogCompletion::isDone() const noexcept
{
    return done == nullptr || done->load();
}

void DialogCompletion::deliver (int result) const
{
    if (done == nullptr || done->exchange (true))
        return;

    if (parent == nullptr)
        return;

    if (resultCallback && content != nullptr)
        resultCallback (*content, result);

    // The caller's callback may have closed the parent (or this dialog) itself.
    if (auto* dialogParent = dynamic_cast<DialogParent*> (parent.getComponent()))
        dialogParent->removeDialogOverlay (host.getComponent());
}
}

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

namespace QelDialog
{
    // The one way a dialog's result comes in. Copies sit in the host, in the content's buttons and in a name
    // field's submit; they share one flag, so only the first call of any of them has an effect: it hands the
    // result to the caller while the dialog is still up, then has the parent take the dialog down.
    class DialogCompletion
    {
    public:
        using ResultCallback = std::function<void (juce::Component& content, int result)>;

        DialogCompletion (juce::Component* parent, juce::Component* content, juce::Component* host, ResultCallback callback);

        void operator() (int result) const;

        bool isDone() const noexcept;

    private:
        void deliver (int result) const;

        juce::Component::SafePointer<juce::Component> parent;
        juce::Component::SafePointer<juce::Component> content;
        juce::Component::SafePointer<juce::Component> host;
        ResultCallback resultCallback;
        std::shared_ptr<std::atomic<bool>> done;
    };
}

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace QelDialog
{
    // The overlay of one dialog: dims the whole parent, holds the content in its middle, swallows every click
    // around it and turns Escape into result 0 and Return into result 1.
    class EmbeddedDialogHost : public juce::Component
    {
    public:
        using ResultCallback = std::function<void (int)>;

        static std::unique_ptr<EmbeddedDialogHost> create (std::unique_ptr<juce::Component> content, ResultCallback callback);
        ~EmbeddedDialogHost() override;

        void setOnResult (ResultCallback callback);
        juce::Component* getContent() const noexcept { return content.get(); }

        void paint (juce::Graphics& g) override;
        void resized() override;
        bool keyPressed (const juce::KeyPress& key) override;

    private:
        EmbeddedDialogHost (std::unique_ptr<juce::Component> content, ResultCallback callback);
        void deliver (int result) const;

        std::unique_ptr<juce::Component> content;
        ResultCallback onResult;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmbeddedDialogHost)
    };
}

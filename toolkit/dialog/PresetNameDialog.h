#pragma once

#include "toolkit/dialog/DialogCompletion.h"
#include "toolkit/dialog/DialogParent.h"
#include "toolkit/dialog/PresetNameContent.h"

#include <functional>
#include <memory>

namespace QelDialog
{
    struct PresetNameDialogText
    {
        juce::String title;
        juce::String prompt;
        juce::String initialName;
    };

    std::unique_ptr<PresetNameContent> makePresetNameContent (const PresetNameDialogText& text);

    // The buttons give 1 and 0, Return in the name field gives 1; the field takes the focus with its whole
    // text selected, so typing replaces the initial name.
    void wirePresetNameContent (PresetNameContent* content, juce::Component* host, DialogCompletion completion);

    // Hands the caller the result and the field's text exactly as typed (the store's name rules judge it).
    void forwardPresetNameResult (const std::function<void (int, const juce::String&)>& callback,
                                  const PresetNameContent* content, int result);

    // A name field with "CONFIRM" and "CANCEL". The callback gets the result (1 or 0, once) and the text,
    // with the cancel result too.
    void showPresetNameDialog (DialogParent* parent, const juce::String& title, const juce::String& prompt,
                               const juce::String& initialName,
                               std::function<void (int result, const juce::String& name)> callback);
}

/*
 * Builds, wires and shows the preset-name dialog through showEmbeddedDialog. The helpers make the
 * content, install its look on the host, and route both buttons and Return in the field to the
 * dialog's completion. They then hand the result and the typed name to the caller's callback.
 */
#include "toolkit/dialog/PresetNameDialog.h"

#include "toolkit/dialog/ShowEmbeddedDialog.h"

namespace QelDialog
{
std::unique_ptr<PresetNameContent> makePresetNameContent (const PresetNameDialogText& text)
{
    return std::make_unique<PresetNameContent> (text.title, text.prompt, text.initialName);
}

void wirePresetNameContent (PresetNameContent* content, juce::Component* host, DialogCompletion completion)
{
    // A missing content or host leaves the buttons and Return unwired, so nothing completes
    // through them.
    if (content == nullptr || host == nullptr)
        return;

    // Each path calls a copy: the completion destroys the button, the field and these closures with the dialog.
    content->confirmButton.onClick = [completion] { const auto local = completion; local (1); };
    content->cancelButton.onClick = [completion] { const auto local = completion; local (0); };

    // Children that set no look of their own inherit the host's. This gives them the rounded
    // fields and embedded fonts.
    if (&host->getLookAndFeel() != &content->lookAndFeel)
        host->setLookAndFeel (&content->lookAndFeel);

    auto& field = content->textEditor;
    // Only a field on screen can take the focus (a parent may be hidden while the dialog opens).
    if (field.isShowing())
        field.grabKeyboardFocus();

    field.setCaretPosition (0);
    // The range runs from 0 to the text's length. An empty initial name selects nothing.
    field.setHighlightedRegion ({ 0, field.getText().length() });

    // Return in the single-line field completes with 1, just as the confirm button does.
    content->onSubmit = [completion] { const auto local = completion; local (1); };
}

void forwardPresetNameResult (const std::function<void (int, const juce::String&)>& callback,
                              const PresetNameContent* content, int result)
{
    if (callback)
        callback (result, content != nullptr ? content->textEditor.getText() : juce::String());
}

void showPresetNameDialog (DialogParent* parent, const juce::String& title, const juce::String& prompt,
                           const juce::String& initialName,
                           std::function<void (int result, const juce::String& name)> callback)
{
    const PresetNameDialogText text { title, prompt, initialName };

    // The texts are copied into the closure, so they outlive this call until the dialog makes its
    // content.
    MakeContent<PresetNameContent> make = [text] { return makePresetNameContent (text); };

    ContentResult<PresetNameContent> result = [callback = std::move (callback)] (PresetNameContent* content, int r)
    {
        forwardPresetNameResult (callback, content, r);
    };

    showEmbeddedDialog<PresetNameContent> (parent, std::move (make), wirePresetNameContent, std::move (result));
}
}

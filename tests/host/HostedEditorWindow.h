#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// A hosted instance's editor, opened the way a host opens it: the framework's VST3 hosting creates the
// module's view and embeds it in a top-level window of the host's own. The module draws into a native
// window of its own inside that one, so the host-side component paints nothing of the editor; the
// picture is read back from the window system. Message thread only.
class HostedEditorWindow
{
public:
    // Opens the instance's editor at the given place on the screen; null with a reason when it has none.
    static std::unique_ptr<HostedEditorWindow> open (juce::AudioPluginInstance& instance, juce::Point<int> topLeft,
                                                     juce::String& error);

    // Closes the editor (the module's view is removed and released), then the window.
    ~HostedEditorWindow();

    juce::AudioProcessorEditor& editor() const noexcept { return *hostedEditor; }

    // The native window the module drew into: the deepest visible window below the host's window, once the
    // module has attached its view; 0 until then (or where there is no X server).
    juce::uint64 pluginWindow() const;

    // The size of the module's window; empty while it has none.
    juce::Rectangle<int> pluginWindowSize() const;

    // Runs the message loop until the module's window is visible at the editor's size, or the time is up.
    bool waitForPluginWindow (int timeoutMilliseconds);

    // The module's window as the window system shows it now; an invalid image with a reason when there is
    // none to read.
    juce::Image grabPluginWindow (juce::String& error) const;

    // The X clients behind the windows of this host window, the module's among them: the host's connection
    // and the module's. Other programs on the same display (tests running beside) are not among them.
    juce::Array<juce::uint64> windowClients() const;

    // Every window that the given clients hold on the display, at any depth: a closed editor leaves none of
    // its own behind, whatever other programs open and close meanwhile.
    static int countWindowsOf (const juce::Array<juce::uint64>& clients);

private:
    struct Frame;

    HostedEditorWindow() = default;

    std::unique_ptr<Frame> frame;
    std::unique_ptr<juce::AudioProcessorEditor> hostedEditor;

    JUCE_DECLARE_NON_COPYABLE (HostedEditorWindow)
};

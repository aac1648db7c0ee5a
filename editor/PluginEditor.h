#pragma once

#include "editor/ParameterAttachments.h"
#include "editor/PresetOrder.h"
#include "plugin/PluginProcessor.h"
#include "toolkit/AnimatedPivraTextButton.h"
#include "toolkit/BarButton.h"
#include "toolkit/CalloutLookAndFeel.h"
#include "toolkit/EmbeddedTypefaces.h"
#include "toolkit/EphemeralOverlay.h"
#include "toolkit/GritBackgroundLayer.h"
#include "toolkit/InfoPanel.h"
#include "toolkit/InfoPanelDismissLayer.h"
#include "toolkit/InfoPanelToggleButton.h"
#include "toolkit/InteractiveSlider.h"
#include "toolkit/KobrixHitboxLNF.h"
#include "toolkit/MeterBars.h"
#include "toolkit/PivraLookAndFeel.h"
#include "toolkit/QelUiTicker.h"
#include "toolkit/dialog/DialogParent.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>

// The commands of the keyboard shortcuts, given to handleCommandMessage.
namespace ShortcutCommand
{
    constexpr int shortcutCommandBase = 0x7A50;
    constexpr int toggleSettingsPanel = shortcutCommandBase + 1;
    constexpr int switchSlot = shortcutCommandBase + 2;
    constexpr int toggleBypass = shortcutCommandBase + 3;
    constexpr int copySlotToOther = shortcutCommandBase + 4;
    constexpr int togglePresetMenu = shortcutCommandBase + 10;
    constexpr int nextPreset = shortcutCommandBase + 11;
    constexpr int previousPreset = shortcutCommandBase + 12;
    constexpr int toggleGrit = shortcutCommandBase + 13;
}

// The plug-in's window, 800 by 480 and fixed: the top bar (preset stepping and display, the A/B slots, the
// settings toggle and bypass), the character buttons, the panels and the overlays over them. It owns no audio
// state: everything it shows comes from the processor and its parameter tree, and it is brought to that state
// before it is first shown.
//
// Message thread only. On the thread that moves a parameter (the audio thread, under automation) nothing of
// it posts a message or takes a lock of its own. The controls' attachments listen to their parameters; off
// the message thread the listener only marks its control stale, and the shared ticker (16 ms, message thread)
// shows the value. The veil, the background and the mode, limiter and link buttons are compared with the raw
// values and the processor's bus layout counter at the same tick. What remains on the audio thread is the
// framework's own: the parameter's listener lock and the parameter tree's adapter lock.
class PivraAudioProcessorEditor : public juce::AudioProcessorEditor,
                                  public juce::ComponentListener,
                                  public juce::Button::Listener,
                                  public juce::ChangeListener,
                                  public QelUiTicker::Client,
                                  public QelDialog::DialogParent,
                                  public juce::FocusChangeListener
{
public:
    explicit PivraAudioProcessorEditor (PivraAudioProcessor& processorToEdit);
    ~PivraAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    // The keyboard shortcuts (PluginEditorShortcuts.cpp): a key becomes a command, run at once.
    void handleCommandMessage (int commandId) override;
    // True while the keys belong to a text field (it, or a parent of the focused component, is one).
    static bool isTextEditorFocused();

    void componentVisibilityChanged (juce::Component& component) override;
    void componentBeingDeleted (juce::Component& component) override;
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    // Brings the veil, the background and the mode, limiter and link buttons up to the parameters and the
    // bus layout.
    void tick() override;

    //==============================================================================
    // Captions and colours of the panel buttons, from the parameters and the processor's settings.
    void applyGritColours (bool on);
    void updateModeButton (int mode);
    void updateLimiterModeButton (int mode);
    void updateClampLinkButton();
    void updateClipStyleButton (BarButton& button, const juce::String& prefix, int value);
    void updateInputFilterButton();
    void updateShortcutsButton();
    void updateExpertPanelVisibility();
    void toggleInfoPanel();
    void updateSlotButtons();
    // The stacking order of the children; nearly every action ends with it.
    void updateLayerOrder();

    //==============================================================================
    // Button actions, panels, links and dialog hosting (PluginEditorActions.cpp).
    void onSettingsToggleClicked();
    // Dialog overlays stack over everything, newest on top; the top one holds the keys.
    juce::Component* hostDialogOverlay (std::unique_ptr<juce::Component>& host) override;
    void removeDialogOverlay (juce::Component* host) override;
    void focusGained (FocusChangeType cause) override;
    void globalFocusChanged (juce::Component* focusedComponent) override;
    // Where the keys belong while a dialog or a value entry is open (null: with the editor). A host's window
    // can hand them back to the editor behind the entry's back; they go back there.
    juce::Component* keyHolder();

    // The preset browser's entry points from the top bar (PluginEditorPresets.cpp).
    void stepPreset (int direction);
    void togglePresetMenu();
    void dismissPresetMenu();

    // The browser's call-out, loading and the save and delete flows (PluginEditorPresets.cpp).
    void showPresetMenu();
    void updateMenuHoverLocks();
    void fadeOutIdleBarButtons();
    // False when nothing could be loaded; the slot then keeps its name, baseline and changed mark.
    bool loadPresetByName (const juce::String& name);
    // The file of a slot's or a row's preset: exact for a listed name, the store's lookup otherwise.
    juce::File findPresetFileFor (const juce::String& presetName) const;
    juce::String activePresetPath() const;
    void promptSavePreset();
    static void handleSavePresetDialogResult (juce::Component::SafePointer<PivraAudioProcessorEditor> editor,
                                              int result, const juce::String& typedName);
    static void savePresetAfterConfirm (juce::Component::SafePointer<PivraAudioProcessorEditor> editor,
                                        const PresetSaveTarget& target);
    void performPresetSave (const PresetSaveTarget& target);
    void confirmDeletePreset();
    static void deletePresetConfirmed (juce::Component::SafePointer<PivraAudioProcessorEditor> editor, int result,
                                       const juce::File& file, const juce::String& presetName);
    void flashPresetDisplay();

    // The A/B state menu and the process-wide state clipboard (PluginEditorStateMenu.cpp).
    void showStateMenu (int slot, BarButton& button);
    // Callable from any thread; the work runs on the message thread.
    void dismissStateMenu();
    bool copyStateToClipboard (int slot);
    bool pasteStateFromClipboard (int slot);
    // A slot outside 0..1 means the inactive one.
    void flashStateButton (int slot);
    static void dismissStateCalloutAfterFade (juce::Component::SafePointer<juce::CallOutBox> box);

    // Where the keys were in the top dialog, for when the window's focus comes back late.
    juce::Component::SafePointer<juce::Component> focusInTopDialog;

    // The preset list and its orders (the rules live in PresetOrder).
    void rebuildPresetList();
    PresetGroups groupPresetsByFolder() const;
    juce::StringArray buildPresetStepOrder() const;
    void refreshPresetDisplay();

    struct ColourSet
    {
        juce::Colour background, text, hover;
    };

    static void applyBarButtonColours (BarButton& button, const ColourSet& colours);
    static ColourSet getAccentButtonColours (bool on);
    static ColourSet getInfoButtonColours (bool on);
    static ColourSet getLimiterButtonColours (int mode);

    // The meters under the names the editor gives them.
    using PivraLEDBar = LevelMeterBar;
    using PivraGRBar = GainReductionMeterBar;

    static constexpr int editorWidth = 800;
    static constexpr int editorHeight = 480;
    static constexpr int topBarHeight = 64;

    //==============================================================================
    // State and bookkeeping.
    juce::OwnedArray<juce::Component> dialogHosts;
    std::atomic<juce::int32> openDialogCount { 0 };
    juce::Component::SafePointer<juce::Component> topDialogHost;
    PresetManager* presetManager = nullptr;
    juce::Array<PresetListEntry> presetList;
    bool presetListBuilt = false;
    std::map<juce::String, bool> presetFolderOpenStates;
    juce::uint32 presetMenuReopenAllowedAt = 0;
    juce::Component::SafePointer<juce::CallOutBox> presetCallout;
    juce::Component::SafePointer<juce::CallOutBox> stateCallout;
    // State call-outs still fading out: the teardown closes them before their look-and-feel goes.
    juce::Array<juce::Component::SafePointer<juce::CallOutBox>> fadingStateCallouts;
    std::unique_ptr<TransparentCalloutLaf_Global> calloutLookAndFeel;
    std::atomic<bool> beingDestroyed { false };
    PivraAudioProcessor& processor;
    juce::Image backgroundImage;
    juce::Image gritBackgroundImage;
    juce::Image knobImage;
    juce::Image whiteThumbImage;
    juce::Image pinkThumbImage;
    std::unique_ptr<GritBackgroundLayer> gritBackground;
    // What the display shows, for the tick to compare the parameters and the bus layout with.
    bool gritShown = false;
    int modeShown = 0;
    int limiterModeShown = 1;
    int seenClampLinkMode = 0;
    juce::int32 seenBusLayoutCounter = 0;
    juce::int32 seenStateChangeCounter = -1;

    // Top bar.
    BarButton previousPresetButton { "<", makeMontserratFont (18.0f) };
    BarButton nextPresetButton { ">", makeMontserratFont (18.0f) };
    BarButton presetDisplayButton { "Default", makeMontserratFont (17.0f) };
    BarButton slotAButton { "A", makeMontserratFont (18.0f) };
    BarButton slotBButton { "B", makeMontserratFont (18.0f) };
    BarButton settingsToggleButton { "+", makeMontserratFont (23.0f) };
    BarButton bypassButton { "BYP", makeMontserratFont (18.0f) };

    // Panels and their controls.
    InfoPanel settingsPanel;
    InfoPanel expertPanel;
    BarButton modeButton { "MODERN", makeMontserratFont (15.0f) };
    BarButton limiterModeButton { "SAFE", makeMontserratFont (15.0f) };
    BarButton clampLinkButton { "STEREO", makeMontserratFont (15.0f) };
    BarButton clipShapeOneButton { "ONE OFF", makeMontserratFont (15.0f) };
    BarButton clipShapeTwoButton { "TWO OFF", makeMontserratFont (15.0f) };
    BarButton inputFilterButton { "SV TPT", makeMontserratFont (15.0f) };
    BarButton manualButton { "MANUAL", makeMontserratFont (15.0f) };
    BarButton websiteButton { "WEBSITE", makeMontserratFont (15.0f) };
    BarButton shortcutsButton { "SHORTCUTS", makeMontserratFont (15.0f) };
    juce::Label versionLabel;
    juce::ComponentAnimator panelAnimator;
    std::unique_ptr<KobrixHitboxLNF> hitboxLookAndFeel;
    InfoPanelDismissLayer infoPanelDismissLayer;
    InfoPanel infoPanel;
    InfoPanelToggleButton infoPanelToggle { "infoPanelToggle" };

    // Parameter attachments, deleted in this order by the teardown, each ending a gesture it left open.
    std::unique_ptr<PolledSliderAttachment> inGainAttachment, outGainAttachment, clampCeilAttachment, releaseAttachment,
        inputHpfAttachment, inputLpfAttachment;
    std::unique_ptr<PolledButtonAttachment> warmAttachment, trafoAttachment, tubeAttachment, claraAttachment, gritAttachment,
        fxAttachment, bypassAttachment;

    // Main controls and their look.
    PivraButtonLAF characterButtonLookAndFeel;
    AnimatedPivraTextButton warmButton { "warm" }, trafoButton { "trafo" }, tubeButton { "tube" },
                            claraButton { "clara" }, gritButton { "grit" }, fxButton { "fx" };
    InteractiveSlider inGainSlider, outGainSlider, clampCeilSlider;
    InteractiveSlider releaseKnob;
    // In the settings panel.
    InteractiveSlider inputHpfKnob, inputLpfKnob;
    juce::Label inLabel, clampLabel, outLabel;
    juce::Label hpfLabel, lpfLabel;
    std::unique_ptr<PivraThumbLAF> whiteThumbLookAndFeel;
    std::unique_ptr<PivraThumbLAF> pinkThumbLookAndFeel;
    std::unique_ptr<PivraKnobLAF> knobLookAndFeel;
    std::unique_ptr<PivraSmallWhiteKnobLAF> smallWhiteKnobLookAndFeel;
    bool expertPanelShown = false;
    PivraLEDBar levelMeter { processor };
    PivraGRBar gainReductionMeter { processor };
    PivraLookAndFeel editorLookAndFeel;

    // Overlays.
    EphemeralOverlay bypassDimOverlay;
    EphemeralOverlay presetLoadFlash;
    EphemeralOverlay clickFlash;
    std::array<EphemeralOverlay, 6> characterFlashes;
    bool bypassDimShown = false;

private:
    std::array<BarButton*, 7> topBarButtons() noexcept;
    std::array<BarButton*, 9> panelButtons() noexcept;
    std::array<AnimatedPivraTextButton*, 6> characterButtons() noexcept;

    void addBarButton (BarButton& button, bool toggles);
    void setupCharacterButton (AnimatedPivraTextButton& button);
    void attachFlashOverlay (AnimatedPivraTextButton& button, EphemeralOverlay& overlay);
    void setupCaptionLabel (juce::Label& label, juce::Colour colour);
    void setupFilterLabel (juce::Label& label, const juce::String& text);
    void setupVerticalSlider (InteractiveSlider& slider, juce::LookAndFeel& thumbLookAndFeel);
    void setupFilterKnob (InteractiveSlider& knob);
    std::array<InteractiveSlider*, 6> interactiveSliders() noexcept;

    // A key that reached the editor while a dialog or an entry holds the keys: it goes there, with the keys.
    bool passKeyToHolder (juce::Component* holder, const juce::KeyPress& key);

    void showBypassVeilAtOnce (bool on);
    void raisePanelsOverVeil();
    void raiseTopDialog();
    void refreshAllFromProcessor();

    void flashClickedButton (BarButton& button);
    // One host gesture: the parameter moves from its integer value v to next (v); false when it is missing.
    bool changeParameterByButton (const char* parameterId, const std::function<int (int)>& next);
    void fadePanelIn (juce::Component& panel);
    void fadePanelOut (juce::Component& panel);

    void detachControlCallbacks();
    void releaseParameterAttachments();
    void cancelOwnAnimations();

    float rawValue (const char* parameterId, float fallback) const noexcept;
    // The mode (0 Modern, 1 Vintage), the limiter mode (0..2) and the link mode the parameters hold now.
    int modeFromParameters() const noexcept;
    int limiterModeFromParameters() const noexcept;
    int clampLinkModeFromParameters() const noexcept;
    int activeSlotIndex() const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PivraAudioProcessorEditor)
};

/*
 * Implements the processor's editor, a fixed-size window. Its constructor builds the bar buttons,
 * panels, faders, knobs, character toggles and meters, ties the parameter-backed controls to the
 * processor through polled attachments, and resized places everything at fixed pixel positions.
 * Visuals driven by parameters (the bypass veil, the grit background, and the mode, limiter and
 * clamp-link buttons) are refreshed by tick from the shared UI ticker, which compares raw values
 * with what is shown. State the parameters do not carry, such as slot, preset name and shortcuts,
 * is refreshed when the processor broadcasts a new stateChangeCounter. updateLayerOrder restacks
 * the children into one fixed z-order after each change.
 */
#include "editor/PluginEditor.h"

#include "toolkit/ThemeColours.h"
#include "toolkit/dialog/EmbeddedDialogHost.h"

#include <EmbeddedResources.h>

// Defined beside the editor so that the core never includes the GUI.
juce::AudioProcessorEditor* PivraAudioProcessor::createEditor()
{
    // By the framework's convention, the returned editor is owned by the caller.
    return new PivraAudioProcessorEditor (*this);
}

namespace
{
    // Shared by the faded path in tick and the immediate path in showBypassVeilAtOnce, so both end
    // at the same opacity.
    constexpr float veilAlpha = 0.8f;
    constexpr int veilFadeMs = 150;

    juce::Image embeddedImage (const char* data, int size)
    {
        // ImageCache keeps the decoded image, so a second editor reuses it rather than decoding
        // the data again.
        return juce::ImageCache::getFromMemory (data, size);
    }

    juce::RangedAudioParameter& parameterOf (juce::AudioProcessorValueTreeState& tree, const char* id)
    {
        auto* parameter = tree.getParameter (id);
        // An unknown id stops a debug build here; every id passed in this file comes from
        // ParameterIds.
        jassert (parameter != nullptr);
        return *parameter;
    }

    // Raises a child of the editor without taking the keyboard focus; anything that is not (yet) one of its
    // children is left alone.
    void raise (juce::Component& editor, juce::Component& child)
    {
        // The parent check keeps this from restacking a component that sits inside some other
        // parent, such as a panel.
        if (child.getParentComponent() == &editor)
            child.toFront (false);
    }
}

//==============================================================================
PivraAudioProcessorEditor::PivraAudioProcessorEditor (PivraAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit),
      processor (processorToEdit)
{
    setSize (editorWidth, editorHeight);
    setResizable (false, false);
    setWantsKeyboardFocus (true);
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    // Cleared at the end of the destructor, before the member look-and-feel is destroyed.
    setLookAndFeel (&editorLookAndFeel);

    calloutLookAndFeel = std::make_unique<TransparentCalloutLaf_Global>();

    processor.addChangeListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
    // Reading the counter now means the first broadcast refreshes nothing unless the state has
    // actually moved since construction.
    seenStateChangeCounter = processor.stateChangeCounter.load();
    // Kept as a raw pointer that may be null; rebuildPresetList and refreshPresetDisplay both
    // check it.
    presetManager = processor.presetManager.get();

    backgroundImage = embeddedImage (EmbeddedResources::PIVRA_BG_png, EmbeddedResources::PIVRA_BG_pngSize);
    gritBackgroundImage = embeddedImage (EmbeddedResources::PIVRA_BG_GRIT_png, EmbeddedResources::PIVRA_BG_GRIT_pngSize);
    knobImage = embeddedImage (EmbeddedResources::PIVRA_KNOB_WHITE_png, EmbeddedResources::PIVRA_KNOB_WHITE_pngSize).rescaled (96, 96);
    whiteThumbImage = embeddedImage (EmbeddedResources::PIVRA_SLIDER_WHITE_png, EmbeddedResources::PIVRA_SLIDER_WHITE_pngSize).rescaled (40, 40);
    pinkThumbImage = embeddedImage (EmbeddedResources::PIVRA_SLIDER_PINK_png, EmbeddedResources::PIVRA_SLIDER_PINK_pngSize).rescaled (72, 40);

    // The source rectangles match the sizes the thumb images were rescaled to above: 40 by 40 for
    // white and 72 by 40 for pink.
    whiteThumbLookAndFeel = std::make_unique<PivraThumbLAF> (whiteThumbImage, juce::Rectangle<int> (0, 0, 40, 40));
    pinkThumbLookAndFeel = std::make_unique<PivraThumbLAF> (pinkThumbImage, juce::Rectangle<int> (0, 0, 72, 40));
    knobLookAndFeel = std::make_unique<PivraKnobLAF> (knobImage);
    smallWhiteKnobLookAndFeel = std::make_unique<PivraSmallWhiteKnobLAF>();

    gritBackground = std::make_unique<GritBackgroundLayer>();
    gritBackground->backgroundImage = backgroundImage;
    gritBackground->gritImage = gritBackgroundImage;
    // Repainted after both images are set, since the layer draws from them.
    gritBackground->repaint();
    gritBackground->setBounds (getLocalBounds());
    // The meters repaint every tick while audio runs; drawing the large images scaled down under them each
    // time would cost more than the meters themselves, so the layer keeps its picture at the screen's scale.
    gritBackground->setBufferedToImage (true);
    addAndMakeVisible (*gritBackground);
    // Sent to the back, so every child added later draws over it.
    gritBackground->toBack();

    // Top bar.
    addBarButton (previousPresetButton, false);
    addBarButton (nextPresetButton, false);

    for (auto* button : { &previousPresetButton, &nextPresetButton })
    {
        button->setLightText (true);
        // Stepping presets never takes the keyboard away from the editor.
        button->setWantsKeyboardFocus (false);
    }

    addBarButton (presetDisplayButton, false);
    presetDisplayButton.setTextJustification (juce::Justification::centred);
    presetDisplayButton.setLightText (true);

    // Keys stay with the editor; only the expert panel's buttons keep the framework's default.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &presetDisplayButton, &slotAButton, &slotBButton,
                                                                        &settingsToggleButton, &bypassButton, &modeButton,
                                                                        &limiterModeButton, &clampLinkButton, &manualButton,
                                                                        &websiteButton, &shortcutsButton })
        c->setWantsKeyboardFocus (false);

    for (auto* button : characterButtons())
        button->setWantsKeyboardFocus (false);

    // Fires on the press rather than the release.
    presetDisplayButton.setTriggeredOnMouseDown (true);
    presetDisplayButton.getProperties().set ("isPresetDisplay", true);

    addBarButton (slotAButton, false);
    addBarButton (slotBButton, false);
    // Slot A is index 0 and slot B index 1, the same numbering activeSlotIndex uses.
    slotAButton.onRightClick = [this] (const juce::MouseEvent&) { showStateMenu (0, slotAButton); };
    slotBButton.onRightClick = [this] (const juce::MouseEvent&) { showStateMenu (1, slotBButton); };
    updateSlotButtons();

    // Only settings and bypass flip their toggle state on click; the other bar buttons are added
    // with toggles false.
    addBarButton (settingsToggleButton, true);
    addBarButton (bypassButton, true);

    for (auto* button : topBarButtons())
    {
        button->setHoverFillStyle (true);
        button->setCornerRadius (12.0f);
    }

    // Previous, display and next touch edge to edge, as do slot A and slot B. The left member of
    // each group gets one corner pattern and the right member its mirror, while the display
    // between them stays square.
    previousPresetButton.setRoundedCorners (12.0f, true, false, true, false);
    slotAButton.setRoundedCorners (12.0f, true, false, true, false);
    nextPresetButton.setRoundedCorners (12.0f, false, true, false, true);
    slotBButton.setRoundedCorners (12.0f, false, true, false, true);
    presetDisplayButton.setCornerRadius (0.0f);

    bypassAttachment = std::make_unique<PolledButtonAttachment> (parameterOf (processor.parameters, ParameterIds::bypassOn), bypassButton);

    addChildComponent (bypassDimOverlay);
    // The veil lets clicks through, so the controls beneath it still work while bypass is on.
    bypassDimOverlay.setInterceptsMouseClicks (false, false);
    bypassDimOverlay.setOverlayColour (juce::Colour (0xFF000000));
    bypassDimOverlay.setCornerRadius (0.0f);
    addChildComponent (presetLoadFlash);
    presetLoadFlash.setOverlayColour (juce::Colour (0xFFFFFFFF));
    presetLoadFlash.setCornerRadius (0.0f);

    settingsToggleButton.onClick = [this] { onSettingsToggleClicked(); };

    // Panels.
    for (auto* panel : { &settingsPanel, &expertPanel })
    {
        // Added hidden; their visibility is set by the settings toggle and by
        // updateExpertPanelVisibility.
        addChildComponent (*panel);
        panel->setOpaque (false);
    }

    for (juce::Component* c : std::initializer_list<juce::Component*> { &modeButton, &limiterModeButton, &clampLinkButton, &inputHpfKnob,
                                                                        &inputLpfKnob, &hpfLabel, &lpfLabel })
        settingsPanel.addAndMakeVisible (*c);

    for (auto* button : { &clipShapeOneButton, &clipShapeTwoButton, &inputFilterButton })
        expertPanel.addAndMakeVisible (*button);

    // The editor hears every panel button. detachControlCallbacks removes these listeners again
    // through panelButtons.
    for (auto* button : { &modeButton, &limiterModeButton, &clampLinkButton, &clipShapeOneButton, &clipShapeTwoButton, &inputFilterButton })
    {
        button->addListener (this);
        button->setCornerRadius (12.0f);
        button->setFilledStyle (true);
    }

    addChildComponent (infoPanel);
    infoPanel.setOpaque (false);
    addChildComponent (infoPanelDismissLayer);
    infoPanelDismissLayer.setWatchedPanel (&infoPanel);
    infoPanelDismissLayer.onDismiss = [this]
    {
        // The guard stops a dismiss from arriving during teardown.
        if (! beingDestroyed && infoPanel.isVisible())
            toggleInfoPanel();
    };

    addAndMakeVisible (infoPanelToggle);
    infoPanelToggle.setButtonText ({});

    // With every colour transparent and no text, the toggle is an invisible hit area over the left
    // of the top bar, drawn by the hitbox look-and-feel.
    for (auto id : { juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId, juce::TextButton::textColourOffId,
                     juce::TextButton::textColourOnId })
        infoPanelToggle.setColour (id, juce::Colours::transparentBlack);

    infoPanelToggle.setWantsKeyboardFocus (false);
    hitboxLookAndFeel = std::make_unique<KobrixHitboxLNF>();
    infoPanelToggle.setLookAndFeel (hitboxLookAndFeel.get());
    infoPanelToggle.onClick = [this] { toggleInfoPanel(); };

    const std::pair<BarButton*, const char*> infoButtons[] { { &manualButton, "MANUAL" }, { &websiteButton, "WEBSITE" },
                                                             { &shortcutsButton, "SHORTCUTS" } };

    for (const auto& [button, caption] : infoButtons)
    {
        infoPanel.addAndMakeVisible (*button);
        button->addListener (this);
        button->setCornerRadius (12.0f);
        button->setFilledStyle (true);
        button->setLightText (false);
        button->setButtonText (caption);
    }

    // Manual and website always use the grey set; only the shortcuts button follows a state,
    // through updateShortcutsButton.
    applyBarButtonColours (manualButton, getInfoButtonColours (false));
    applyBarButtonColours (websiteButton, getInfoButtonColours (false));

    updateShortcutsButton();
    updateModeButton (modeFromParameters());
    updateLimiterModeButton (limiterModeFromParameters());
    updateClampLinkButton();
    // The clip shapes are read from the processor's atomics rather than from parameters, so tick
    // never refreshes them.
    updateClipStyleButton (clipShapeOneButton, "ONE", processor.clipShapeOne.load (std::memory_order_relaxed));
    updateClipStyleButton (clipShapeTwoButton, "TWO", processor.clipShapeTwo.load (std::memory_order_relaxed));
    updateInputFilterButton();
    updateExpertPanelVisibility();

    settingsPanel.addAndMakeVisible (versionLabel);
    versionLabel.setText ("Pivra v" + juce::String (JucePlugin_VersionString), juce::dontSendNotification);
    versionLabel.setFont (makeMontserratBoldFont (16.0f));
    versionLabel.setColour (juce::Label::textColourId, ThemeColours::accentPink);
    versionLabel.setJustificationType (juce::Justification::centred);
    versionLabel.setInterceptsMouseClicks (false, false);

    addAndMakeVisible (levelMeter);
    addAndMakeVisible (gainReductionMeter);

    for (auto* button : characterButtons())
        setupCharacterButton (*button);

    // This table and characterAttachments are walked by one index, so both must list the six
    // buttons in the same order.
    const std::pair<AnimatedPivraTextButton*, const char*> characterParameters[] {
        { &warmButton, ParameterIds::warm }, { &trafoButton, ParameterIds::trafo }, { &tubeButton, ParameterIds::tube },
        { &claraButton, ParameterIds::clara }, { &gritButton, ParameterIds::grit }, { &fxButton, ParameterIds::fx } };
    std::array<std::unique_ptr<PolledButtonAttachment>*, 6> characterAttachments {
        &warmAttachment, &trafoAttachment, &tubeAttachment, &claraAttachment, &gritAttachment, &fxAttachment };

    for (size_t i = 0; i < characterAttachments.size(); ++i)
        *characterAttachments[i] = std::make_unique<PolledButtonAttachment> (
            parameterOf (processor.parameters, characterParameters[i].second), *characterParameters[i].first);

    // characterFlashes is indexed alongside characterButtons(), which lists warm, trafo, tube,
    // clara, grit and fx.
    for (size_t i = 0; i < characterFlashes.size(); ++i)
        attachFlashOverlay (*characterButtons()[i], characterFlashes[i]);

    // The faders show their values in their caption labels, not painted over themselves.
    setupVerticalSlider (inGainSlider, *pinkThumbLookAndFeel);
    setupVerticalSlider (clampCeilSlider, *whiteThumbLookAndFeel);
    setupVerticalSlider (outGainSlider, *pinkThumbLookAndFeel);

    for (auto* slider : { &inGainSlider, &clampCeilSlider, &outGainSlider })
        slider->drawValueText = false;

    for (auto* slider : { &inGainSlider, &clampCeilSlider, &outGainSlider, &releaseKnob })
        slider->setWantsKeyboardFocus (false);

    releaseKnob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    releaseKnob.setLookAndFeel (knobLookAndFeel.get());
    addAndMakeVisible (releaseKnob);
    releaseKnob.setColour (juce::Slider::textBoxTextColourId, ThemeColours::darkGrey);
    releaseKnob.setValueFont (EmbeddedTypefaces::getJostFamilyName(), juce::Font::bold);
    releaseKnob.valueFontHeight = 21.0f;

    setupFilterKnob (inputHpfKnob);
    setupFilterKnob (inputLpfKnob);
    // Lets the knobs take "off" as typed text.
    inputHpfKnob.getProperties().set ("filterParam", ParameterIds::inputHpf);
    inputLpfKnob.getProperties().set ("filterParam", ParameterIds::inputLpf);

    // Each attachment is built from the parameter and slider as they are set up at this point, so
    // the look-and-feel and styles above come first.
    const auto attach = [this] (const char* id, juce::Slider& slider)
    {
        return std::make_unique<PolledSliderAttachment> (parameterOf (processor.parameters, id), slider);
    };

    inGainAttachment = attach (ParameterIds::inGainDb, inGainSlider);
    clampCeilAttachment = attach (ParameterIds::clampCeilDb, clampCeilSlider);
    outGainAttachment = attach (ParameterIds::outGainDb, outGainSlider);
    releaseAttachment = attach (ParameterIds::releaseMs, releaseKnob);
    inputHpfAttachment = attach (ParameterIds::inputHpf, inputHpfKnob);
    inputLpfAttachment = attach (ParameterIds::inputLpf, inputLpfKnob);

    setupFilterLabel (hpfLabel, "hpf");
    setupFilterLabel (lpfLabel, "lpf");

    const std::pair<juce::Label*, const char*> captions[] { { &inLabel, "IN" }, { &clampLabel, "CLAMP" }, { &outLabel, "OUT" } };

    for (const auto& [label, text] : captions)
    {
        // setupCaptionLabel leaves a label hidden, empty and transparent; the loop below fills in
        // each caption and shows it.
        setupCaptionLabel (*label, ThemeColours::darkGrey);
        label->setText (text, juce::dontSendNotification);
    }

    clampLabel.setColour (juce::Label::textColourId, ThemeColours::accentPink);

    for (auto* label : { &inLabel, &clampLabel, &outLabel })
    {
        label->setAlpha (1.0f);
        label->setVisible (true);
    }

    // Each caption is its fader's value label; the fader keeps the caption to put back.
    inGainSlider.setValueLabel (&inLabel);
    clampCeilSlider.setValueLabel (&clampLabel);
    outGainSlider.setValueLabel (&outLabel);

    // Built once; refreshPresetDisplay below matches the slot's path against this list.
    if (! presetListBuilt)
        rebuildPresetList();

    refreshPresetDisplay();

    // A change after these reads shows at the first tick, which compares the values with what is shown.
    showBypassVeilAtOnce (rawValue (ParameterIds::bypassOn, 0.0f) > 0.5f);
    gritShown = rawValue (ParameterIds::grit, 0.0f) > 0.5f;
    // Applied without animation, so the editor opens already showing the current grit state.
    gritBackground->setGritActive (gritShown, false);
    applyGritColours (gritShown);
    // Registered last, so tick never runs on a half-built editor.
    QelUiTicker::getInstance().addClient (this);
}

PivraAudioProcessorEditor::~PivraAudioProcessorEditor()
{
    // Set first: tick, the change listener, the dismiss layer and the flash click handlers all
    // check it and do nothing during teardown.
    beingDestroyed = true;
    QelUiTicker::getInstance().removeClient (this);

    // Both call-outs close here, at once.
    dismissPresetMenu();
    dismissStateMenu();

    // For each dialog host, the look-and-feel is cleared first, then its result callback is
    // emptied, then it is removed. dynamic_cast skips hosts of any other type.
    for (auto* host : dialogHosts)
    {
        host->setLookAndFeel (nullptr);

        // A dialog closed with the editor delivers no result.
        if (auto* dialogHost = dynamic_cast<QelDialog::EmbeddedDialogHost*> (host))
            dialogHost->setOnResult ({});

        removeChildComponent (host);
    }

    dialogHosts.clear();
    topDialogHost = nullptr;
    openDialogCount = 0;

    // Animations stop before any component they target is destroyed.
    cancelOwnAnimations();
    // Listeners and click handlers are removed before the attachments are released, so no late
    // click reaches a released attachment. Releasing an attachment ends any gesture it still has
    // open.
    detachControlCallbacks();
    releaseParameterAttachments();

    // A value still being typed is dropped, not applied: the attachments are gone already.
    for (auto* slider : interactiveSliders())
        slider->dismissInlineEditor();

    // Each look-and-feel is detached from its components before the member owning it is destroyed.
    calloutLookAndFeel.reset();
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    processor.removeChangeListener (this);

    for (auto* button : characterButtons())
        button->setLookAndFeel (nullptr);

    for (auto* slider : { &inGainSlider, &outGainSlider, &clampCeilSlider, &releaseKnob, &inputHpfKnob, &inputLpfKnob })
        slider->setLookAndFeel (nullptr);

    infoPanelToggle.setLookAndFeel (nullptr);
    hitboxLookAndFeel.reset();
    setLookAndFeel (nullptr);
}

//==============================================================================
void PivraAudioProcessorEditor::paint (juce::Graphics&) {}

// The top bar is chained right to left from bypass. Its x positions are w−98 for bypass, w−144 for
// settings, w−190 for slot B, w−224 for slot A and w−270 for next, so the preset display spans
// from 206 to w−270 and is w−476 wide.
void PivraAudioProcessorEditor::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    if (gritBackground != nullptr)
        gritBackground->setBounds (0, 0, w, h);

    infoPanelDismissLayer.setBounds (0, 0, w, h);
    previousPresetButton.setBounds (172, 15, 34, 34);
    bypassButton.setBounds (w - 98, 15, 50, 34);
    settingsToggleButton.setBounds (bypassButton.getX() - 46, 15, 34, 34);
    slotBButton.setBounds (settingsToggleButton.getX() - 46, 15, 34, 34);
    slotAButton.setBounds (slotBButton.getX() - 34, 15, 34, 34);
    nextPresetButton.setBounds (slotAButton.getX() - 46, 15, 34, 34);
    presetDisplayButton.setBounds (206, 15, nextPresetButton.getX() - 206, 34);
    settingsPanel.setBounds (w - 232, 72, 224, 280);
    expertPanel.setBounds (w - 440, 164, 192, 192);
    // These controls sit inside their panels, so their bounds are relative to the panel rather
    // than to the editor.
    modeButton.setBounds (48, 24, 128, 32);
    clampLinkButton.setBounds (48, 64, 128, 32);
    limiterModeButton.setBounds (48, 104, 128, 32);
    inputHpfKnob.setBounds (40, 148, 64, 64);
    inputLpfKnob.setBounds (120, 148, 64, 64);
    hpfLabel.setBounds (40, 220, 64, 16);
    lpfLabel.setBounds (120, 220, 64, 16);
    versionLabel.setBounds (16, 248, 192, 16);
    clipShapeOneButton.setBounds (32, 24, 128, 32);
    clipShapeTwoButton.setBounds (32, 64, 128, 32);
    inputFilterButton.setBounds (32, 104, 128, 32);
    // The toggle is a direct child of the editor, so these bounds are in editor coordinates and
    // overlap the top bar's left side.
    infoPanelToggle.setBounds (32, 0, 128, 64);
    infoPanel.setBounds (8, 72, 240, 288);
    manualButton.setBounds (56, 152, 128, 32);
    websiteButton.setBounds (56, 192, 128, 32);
    shortcutsButton.setBounds (56, 232, 128, 32);
    // Each fader's caption label is placed below it, centred on roughly the same column.
    inGainSlider.setBounds (41, 96, 72, 336);
    clampCeilSlider.setBounds (137, 96, 40, 336);
    outGainSlider.setBounds (201, 96, 72, 336);
    inLabel.setBounds (32, 412, 96, 32);
    clampLabel.setBounds (112, 412, 96, 32);
    outLabel.setBounds (192, 412, 96, 32);
    releaseKnob.setBounds (312, 128, 96, 96);
    warmButton.setBounds (424, 128, 64, 32);
    claraButton.setBounds (504, 128, 64, 32);
    trafoButton.setBounds (424, 176, 64, 32);
    tubeButton.setBounds (504, 176, 64, 32);
    gritButton.setBounds (424, 224, 64, 32);
    fxButton.setBounds (504, 224, 64, 32);

    // The flashes track their buttons here and again at each click.
    for (size_t i = 0; i < characterFlashes.size(); ++i)
        characterFlashes[i].setBounds (characterButtons()[i]->getBounds());

    gainReductionMeter.setBounds (616, 128, 48, 272);
    levelMeter.setBounds (696, 128, 48, 272);
    // The veil covers everything below the top bar. std::max keeps the height at 0 when the editor
    // is shorter than topBarHeight.
    bypassDimOverlay.setBounds (0, topBarHeight, w, std::max (0, h - topBarHeight));

    // Bounds changes can show or hide layers, so the stacking order is restored afterwards.
    updateLayerOrder();
}

//==============================================================================
void PivraAudioProcessorEditor::tick()
{
    if (beingDestroyed)
        return;

    // A bypass that went on and off again between two ticks leaves the veil as it was.
    const auto bypassOn = rawValue (ParameterIds::bypassOn, 0.0f) > 0.5f;
    const auto gritOn = rawValue (ParameterIds::grit, 0.0f) > 0.5f;
    const auto clampLinkMode = clampLinkModeFromParameters();
    const auto busLayoutCounter = processor.busLayoutCounter.load();
    const auto mode = modeFromParameters();
    const auto limiterMode = limiterModeFromParameters();

    // Each flag compares the live value with what the editor last showed, not with the previous
    // tick's reading.
    const auto bypassChanged = bypassOn != bypassDimShown;
    const auto gritChanged = gritOn != gritShown;
    // A change in bus layout can switch the button between MONO and the stereo labels even when
    // the mode itself is unchanged.
    const auto clampLinkChanged = clampLinkMode != seenClampLinkMode || busLayoutCounter != seenBusLayoutCounter;
    const auto modeChanged = mode != modeShown;
    const auto limiterModeChanged = limiterMode != limiterModeShown;

    // When nothing changed, the tick returns before any restacking.
    if (! (bypassChanged || gritChanged || clampLinkChanged || modeChanged || limiterModeChanged))
        return;

    if (bypassChanged)
    {
        bypassDimShown = bypassOn;

        if (bypassDimShown)
        {
            // The veil goes to the front first, then the settings and info panels are raised over
            // it so they stay usable while bypassed.
            bypassDimOverlay.toFront (false);
            bypassDimOverlay.fadeInAndHold (veilFadeMs, veilAlpha);
            raisePanelsOverVeil();
        }
        else
        {
            bypassDimOverlay.fadeOutAndHide (veilFadeMs);
        }

        raiseTopDialog();
    }

    if (gritChanged)
    {
        gritShown = gritOn;

        if (gritBackground != nullptr)
            gritBackground->setGritActive (gritOn, true);

        applyGritColours (gritOn);
    }

    if (clampLinkChanged)
        updateClampLinkButton();

    if (modeChanged)
        updateModeButton (mode);

    if (limiterModeChanged)
        updateLimiterModeButton (limiterMode);

    updateLayerOrder();
}

void PivraAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Only the processor's own broadcasts count, and none is handled once teardown has begun.
    if (source != static_cast<juce::ChangeBroadcaster*> (&processor) || beingDestroyed)
        return;

    const auto counter = processor.stateChangeCounter.load();

    // Coalesced or repeated broadcasts with the same counter are ignored.
    if (counter == seenStateChangeCounter)
        return;

    seenStateChangeCounter = counter;
    refreshPresetDisplay();
    // A host restore or a slot operation also moves the active slot and the hand-driven settings, which no
    // parameter callback of this editor refreshes.
    refreshAllFromProcessor();
    updateLayerOrder();
    repaint();
}

void PivraAudioProcessorEditor::refreshAllFromProcessor()
{
    updateSlotButtons();
    updateModeButton (modeFromParameters());
    updateLimiterModeButton (limiterModeFromParameters());
    updateClampLinkButton();
    updateShortcutsButton();
}

//==============================================================================
void PivraAudioProcessorEditor::applyBarButtonColours (BarButton& button, const ColourSet& colours)
{
    button.setColourOverride (colours.background, colours.text);
    button.setHoverColour (colours.hover);
    button.setHoverOutline (false);
}

namespace
{
    const PivraAudioProcessorEditor::ColourSet greySet { juce::Colour (0xFF2D2D2D), juce::Colour (0xFFFFFFFF), juce::Colour (0xFF4C4C4C) };
    const PivraAudioProcessorEditor::ColourSet accentSet { juce::Colour (0xFFEA7993), juce::Colour (0xFFFFFFFF), juce::Colour (0xFFE893AF) };
    const PivraAudioProcessorEditor::ColourSet aggroSet { juce::Colour (0xFFFFFFFF), juce::Colour (0xFFEA7993), juce::Colour (0xFFEEAEC3) };
    const PivraAudioProcessorEditor::ColourSet infoOnSet { juce::Colour (0xFFD368AC), juce::Colour (0xFFFFFFFF), juce::Colour (0xFFDC91C2) };
    const PivraAudioProcessorEditor::ColourSet expertOnSet { juce::Colour (0xFFEA7993), juce::Colour (0xFF2D2D2D), juce::Colour (0xFFE88AA1) };
    const PivraAudioProcessorEditor::ColourSet expertOffSet { juce::Colour (0xFF2D2D2D), juce::Colour (0xFF6D6E71), juce::Colour (0x262D2D2D) };
}

PivraAudioProcessorEditor::ColourSet PivraAudioProcessorEditor::getAccentButtonColours (bool on) { return on ? accentSet : greySet; }
PivraAudioProcessorEditor::ColourSet PivraAudioProcessorEditor::getInfoButtonColours (bool on) { return on ? infoOnSet : greySet; }

PivraAudioProcessorEditor::ColourSet PivraAudioProcessorEditor::getLimiterButtonColours (int mode)
{
    // Limiter mode 0 is grey, 1 is accent and 2 is aggro; any other value falls back to grey.
    return mode == 1 ? accentSet : mode == 2 ? aggroSet : greySet;
}

void PivraAudioProcessorEditor::applyGritColours (bool on)
{
    // With grit on, the in and out captions turn white and the clamp value turns pink; with grit
    // off they are dark grey and near-black.
    const auto captionColour = on ? ThemeColours::white : ThemeColours::darkGrey;
    inLabel.setColour (juce::Label::textColourId, captionColour);
    outLabel.setColour (juce::Label::textColourId, captionColour);
    inGainSlider.setColour (juce::Slider::textBoxTextColourId, captionColour);
    outGainSlider.setColour (juce::Slider::textBoxTextColourId, captionColour);
    clampCeilSlider.setColour (juce::Slider::textBoxTextColourId, on ? ThemeColours::accentPink : ThemeColours::nearBlack);
    inLabel.repaint();
    outLabel.repaint();
}

int PivraAudioProcessorEditor::modeFromParameters() const noexcept
{
    // A raw value above 0.5 gives 1, shown as VINTAGE; anything else gives 0, shown as MODERN.
    return rawValue (ParameterIds::mode, 0.0f) > 0.5f ? 1 : 0;
}

int PivraAudioProcessorEditor::limiterModeFromParameters() const noexcept
{
    // The fallback of 1 shows SAFE when the parameter is missing. Raw 1.6 rounds to 2, −0.4 to 0,
    // and 3.2 is clamped to 2.
    return juce::jlimit (0, 2, juce::roundToInt (rawValue (ParameterIds::safeLimiterMode, 1.0f)));
}

int PivraAudioProcessorEditor::clampLinkModeFromParameters() const noexcept
{
    // The value is not clamped; updateClampLinkButton treats any non-zero value as linked.
    return juce::roundToInt (rawValue (ParameterIds::clampLinkMode, 0.0f));
}

void PivraAudioProcessorEditor::updateModeButton (int mode)
{
    modeButton.setSelected (true);
    const auto modern = mode <= 0;
    // As the button shows it, for the tick to compare with.
    modeShown = modern ? 0 : 1;
    // The toggle is on for MODERN, while the accent colours are used for VINTAGE.
    modeButton.setToggleState (modern, juce::dontSendNotification);
    modeButton.setButtonText (modern ? "MODERN" : "VINTAGE");
    applyBarButtonColours (modeButton, getAccentButtonColours (! modern));
}

void PivraAudioProcessorEditor::updateLimiterModeButton (int mode)
{
    mode = juce::jlimit (0, 2, mode);
    limiterModeShown = mode;
    limiterModeButton.setSelected (true);
    limiterModeButton.setButtonText (mode == 0 ? "OFF" : mode == 1 ? "SAFE" : "AGGRO");
    applyBarButtonColours (limiterModeButton, getLimiterButtonColours (mode));
}

void PivraAudioProcessorEditor::updateClampLinkButton()
{
    // The layout and the mode as the button shows them, for the tick to compare with.
    seenBusLayoutCounter = processor.busLayoutCounter.load();
    seenClampLinkMode = clampLinkModeFromParameters();

    // With more than one output channel the button offers the link choice. Otherwise it is
    // disabled, greyed and labelled MONO.
    if (processor.getTotalNumOutputChannels() > 1)
    {
        clampLinkButton.setEnabled (true);
        const auto linked = seenClampLinkMode != 0;
        clampLinkButton.setToggleState (linked, juce::dontSendNotification);
        clampLinkButton.setButtonText (linked ? "DUAL MONO" : "STEREO");
        applyBarButtonColours (clampLinkButton, getAccentButtonColours (linked));
        return;
    }

    clampLinkButton.setEnabled (false);
    clampLinkButton.fadeHoverOut();
    clampLinkButton.setToggleState (false, juce::dontSendNotification);
    clampLinkButton.setButtonText ("MONO");
    clampLinkButton.setHoverOutline (false);
    clampLinkButton.setColourOverride (ThemeColours::darkGrey, ThemeColours::dimText);
    clampLinkButton.repaint();
}

void PivraAudioProcessorEditor::updateClipStyleButton (BarButton& button, const juce::String& prefix, int value)
{
    // The value is clamped to 0..2: 0 shows OFF, 1 SOFT and 2 ROUND, and only OFF uses the dimmed
    // set.
    value = juce::jlimit (0, 2, value);
    button.setSelected (true);
    button.setButtonText (prefix + " " + (value == 0 ? "OFF" : value == 1 ? "SOFT" : "ROUND"));
    applyBarButtonColours (button, value != 0 ? expertOnSet : expertOffSet);
    button.setToggleState (value != 0, juce::dontSendNotification);
}

void PivraAudioProcessorEditor::updateInputFilterButton()
{
    // A bypass value of 0 shows SV TPT with the on colours; 1 shows OFF. Values outside 0..1 are
    // clamped first.
    const auto v = juce::jlimit (0, 1, processor.inputFilterBypass.load (std::memory_order_relaxed));
    inputFilterButton.setSelected (true);
    inputFilterButton.setButtonText (v == 0 ? "SV TPT" : "OFF");
    inputFilterButton.setToggleState (v != 1, juce::dontSendNotification);
    applyBarButtonColours (inputFilterButton, v == 0 ? expertOnSet : expertOffSet);
}

void PivraAudioProcessorEditor::updateShortcutsButton()
{
    const auto on = processor.uiShortcutsEnabled.load();
    applyBarButtonColours (shortcutsButton, getInfoButtonColours (on));
    shortcutsButton.setToggleState (on, juce::dontSendNotification);
    shortcutsButton.repaint();
}

void PivraAudioProcessorEditor::updateExpertPanelVisibility()
{
    expertPanel.setVisible (expertPanelShown);
    updateLayerOrder();
}

void PivraAudioProcessorEditor::updateSlotButtons()
{
    const auto slotA = processor.isStateA.load();
    slotAButton.setSelected (slotA);
    slotBButton.setSelected (! slotA);
}

void PivraAudioProcessorEditor::updateLayerOrder()
{
    // From bottom to top the stack is: grit background, veil, visible panels, top bar, dismiss
    // layer and info panel, info toggle, load and click flashes, character flashes, value
    // capsules, call-outs, and the dialog host.
    if (gritBackground != nullptr && gritBackground->getParentComponent() == this)
        gritBackground->toBack();

    if (bypassDimOverlay.isVisible())
        raise (*this, bypassDimOverlay);

    for (auto* panel : { &settingsPanel, &expertPanel })
        if (panel->isVisible())
            raise (*this, *panel);

    for (auto* button : topBarButtons())
        raise (*this, *button);

    if (infoPanel.isVisible())
    {
        // The dismiss layer covers the whole editor under the info panel, so a click anywhere
        // outside the panel reaches it.
        infoPanelDismissLayer.setBounds (getLocalBounds());
        infoPanelDismissLayer.setVisible (true);
        raise (*this, infoPanelDismissLayer);
        raise (*this, infoPanel);
    }
    else
    {
        infoPanelDismissLayer.setVisible (false);
    }

    // The toggle sits above the open info panel and its dismiss layer, so clicking it again still
    // reaches its onClick.
    raise (*this, infoPanelToggle);
    raise (*this, presetLoadFlash);
    raise (*this, clickFlash);

    for (auto& flash : characterFlashes)
        if (flash.isVisible())
            raise (*this, flash);

    // A fader's value capsule opens over its caption, a child of the editor: over the controls, panels and
    // flashes, under the call-outs and the dialogs.
    for (auto* slider : interactiveSliders())
        if (auto* capsule = slider->getInlineCapsule())
            raise (*this, *capsule);

    for (auto* callout : { presetCallout.getComponent(), stateCallout.getComponent() })
        if (callout != nullptr && callout->isShowing())
            raise (*this, *callout);

    if (auto* host = topDialogHost.getComponent())
    {
        // The host is stretched over the whole editor before it is raised.
        host->setBounds (getLocalBounds());

        // Restacking never moves the keys: the dialog took them when it opened.
        if (host->getParentComponent() == this)
            host->toFront (false);
    }
}

//==============================================================================
void PivraAudioProcessorEditor::rebuildPresetList()
{
    if (presetManager == nullptr)
        return;

    presetList = PresetOrder::makePresetList (presetManager->listPresets());
    // Marks the list as usable by refreshPresetDisplay, even when it came back empty.
    presetListBuilt = true;
}

PresetGroups PivraAudioProcessorEditor::groupPresetsByFolder() const
{
    return PresetOrder::groupPresetsByFolder (presetList);
}

juce::StringArray PivraAudioProcessorEditor::buildPresetStepOrder() const
{
    return PresetOrder::buildPresetStepOrder (presetList);
}

void PivraAudioProcessorEditor::refreshPresetDisplay()
{
    const auto slot = activeSlotIndex();
    auto path = processor.getSlotPresetPath (slot).trim();

    // An empty or blank slot path shows the default preset name.
    if (path.isEmpty())
        path = PresetOrder::defaultPresetName;

    if (presetListBuilt)
    {
        // The list's own spelling; the exact name first, so "User/kick" never shows as "User/Kick".
        const PresetListEntry* match = nullptr;

        // This loop has no break, so with duplicate exact names the last one matches. The
        // case-insensitive pass below keeps the first hit.
        for (const auto& entry : presetList)
            if (entry.name == path)
                match = &entry;

        if (match == nullptr)
            for (const auto& entry : presetList)
                if (entry.name.equalsIgnoreCase (path))
                {
                    match = &entry;
                    break;
                }

        if (match != nullptr)
            path = match->name;
        else if (presetManager == nullptr || ! presetManager->resolvePresetFile (path).existsAsFile())
            path = PresetOrder::defaultPresetName;
    }

    juce::String folder, leaf;
    // When splitPresetPath finds a folder, only the leaf is shown; otherwise the whole path is
    // shown.
    auto text = PresetOrder::splitPresetPath (path, folder, leaf) ? leaf : path;

    // The slot index, 0 or 1, picks that slot's dirty flag; a dirty slot gets a trailing star.
    if (processor.slotDirtyMask[(size_t) slot].load() != 0)
        text << " *";

    presetDisplayButton.setButtonText (" " + text + " ");
}

//==============================================================================
std::array<BarButton*, 7> PivraAudioProcessorEditor::topBarButtons() noexcept
{
    return { &previousPresetButton, &presetDisplayButton, &nextPresetButton, &slotAButton, &slotBButton, &settingsToggleButton, &bypassButton };
}

std::array<BarButton*, 9> PivraAudioProcessorEditor::panelButtons() noexcept
{
    return { &modeButton, &limiterModeButton, &clampLinkButton, &clipShapeOneButton, &clipShapeTwoButton,
             &inputFilterButton, &manualButton, &websiteButton, &shortcutsButton };
}

std::array<InteractiveSlider*, 6> PivraAudioProcessorEditor::interactiveSliders() noexcept
{
    return { &inGainSlider, &clampCeilSlider, &outGainSlider, &releaseKnob, &inputHpfKnob, &inputLpfKnob };
}

std::array<AnimatedPivraTextButton*, 6> PivraAudioProcessorEditor::characterButtons() noexcept
{
    // The order here must match characterFlashes and the constructor's parameter table, since all
    // three are walked by one index.
    return { &warmButton, &trafoButton, &tubeButton, &claraButton, &gritButton, &fxButton };
}

void PivraAudioProcessorEditor::addBarButton (BarButton& button, bool toggles)
{
    addAndMakeVisible (button);
    button.addListener (this);

    // Only toggles set clickingTogglesState; other bar buttons act on their click alone.
    if (toggles)
        button.setClickingTogglesState (true);
}

void PivraAudioProcessorEditor::setupCharacterButton (AnimatedPivraTextButton& button)
{
    button.setClickingTogglesState (true);
    button.setColour (juce::TextButton::buttonColourId, ThemeColours::darkGrey);
    button.setColour (juce::TextButton::textColourOffId, ThemeColours::dimText);
    button.setColour (juce::TextButton::textColourOnId, ThemeColours::darkGrey);
    button.setLookAndFeel (&characterButtonLookAndFeel);
    addAndMakeVisible (button);
}

void PivraAudioProcessorEditor::attachFlashOverlay (AnimatedPivraTextButton& button, EphemeralOverlay& overlay)
{
    addChildComponent (overlay);
    overlay.setInterceptsMouseClicks (false, false);
    overlay.setOverlayColour (juce::Colour (0x66FFFFFF));
    overlay.setRoundedCorners (12.0f, true, true, true, true);

    // The flash follows whatever the button already did on a click (its attachment has set the parameter).
    button.onClick = [this, previous = button.onClick, &button, &overlay]
    {
        if (previous)
            previous();

        if (beingDestroyed)
            return;

        // The bounds are taken again at click time, in case the button has moved since the last
        // layout.
        overlay.setBounds (button.getBounds());
        overlay.toFront (false);
        overlay.startFlash (60, 260, 0.6f, 1);
    };
}

void PivraAudioProcessorEditor::setupCaptionLabel (juce::Label& label, juce::Colour colour)
{
    addChildComponent (label);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (makeJostFont (26.0f));
    label.setColour (juce::Label::textColourId, colour);
    label.setInterceptsMouseClicks (false, false);
    label.setText ({}, juce::dontSendNotification);
    // The label is left hidden and transparent until the caller shows it.
    label.setAlpha (0.0f);
}

void PivraAudioProcessorEditor::setupFilterLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (makeMontserratFont (16.0f));
    label.setColour (juce::Label::textColourId, ThemeColours::white);
    label.setJustificationType (juce::Justification::centred);
    label.setInterceptsMouseClicks (false, false);
}

void PivraAudioProcessorEditor::setupVerticalSlider (InteractiveSlider& slider, juce::LookAndFeel& thumbLookAndFeel)
{
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setLookAndFeel (&thumbLookAndFeel);
    slider.setColour (juce::Slider::textBoxTextColourId, ThemeColours::nearBlack);
    slider.valueFontHeight = 18.0f;
    // A drag moves the value from where it was instead of jumping to the pointer.
    slider.setSliderSnapsToMousePosition (false);
    addAndMakeVisible (slider);
}

void PivraAudioProcessorEditor::setupFilterKnob (InteractiveSlider& knob)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setLookAndFeel (smallWhiteKnobLookAndFeel.get());
    knob.setColour (juce::Slider::textBoxTextColourId, ThemeColours::nearBlack);
    knob.displayAsInteger = true;
    knob.valueDecimals = 0;
    knob.setValueFont (EmbeddedTypefaces::getMontserratFamilyName(), juce::Font::plain);
    knob.valueFontHeight = 16.0f;
    knob.setWantsKeyboardFocus (false);
}

// Used by the constructor to match the veil to the parameter without a fade. tick fades the veil
// instead.
void PivraAudioProcessorEditor::showBypassVeilAtOnce (bool on)
{
    bypassDimShown = on;

    if (on)
    {
        bypassDimOverlay.setAlpha (veilAlpha);
        bypassDimOverlay.setVisible (true);
        bypassDimOverlay.toFront (false);
        raisePanelsOverVeil();
        raiseTopDialog();
        return;
    }

    bypassDimOverlay.setAlpha (0.0f);
    bypassDimOverlay.setVisible (false);
}

void PivraAudioProcessorEditor::raisePanelsOverVeil()
{
    // Only the settings and info panels are raised over the veil; the expert panel is left under
    // it.
    if (settingsPanel.isVisible())
        settingsPanel.toFront (false);

    if (infoPanel.isVisible())
        infoPanel.toFront (false);
}

void PivraAudioProcessorEditor::raiseTopDialog()
{
    // Without an open dialog there is nothing to raise, even if topDialogHost still points
    // somewhere.
    if (openDialogCount.load() < 1)
        return;

    // Over the veil, without the keys: a field or a button in the dialog keeps them.
    if (auto* host = topDialogHost.getComponent(); host != nullptr && host->getParentComponent() == this)
        host->toFront (false);
}

void PivraAudioProcessorEditor::detachControlCallbacks()
{
    slotAButton.onRightClick = nullptr;
    slotBButton.onRightClick = nullptr;
    settingsToggleButton.onClick = nullptr;
    infoPanelToggle.onClick = nullptr;

    // Character button handlers are not cleared here; their flash handler checks beingDestroyed
    // instead.
    for (auto* button : topBarButtons())
        button->removeListener (this);

    for (auto* button : panelButtons())
        button->removeListener (this);
}

void PivraAudioProcessorEditor::releaseParameterAttachments()
{
    // Each reset destroys its link, which leaves the ticker, stops listening and ends any gesture
    // still open.
    inGainAttachment.reset();
    outGainAttachment.reset();
    clampCeilAttachment.reset();
    releaseAttachment.reset();
    inputHpfAttachment.reset();
    inputLpfAttachment.reset();
    warmAttachment.reset();
    trafoAttachment.reset();
    tubeAttachment.reset();
    claraAttachment.reset();
    gritAttachment.reset();
    fxAttachment.reset();
    bypassAttachment.reset();
}

void PivraAudioProcessorEditor::cancelOwnAnimations()
{
    // The desktop's animator is shared by every editor in the process: cancelling all of its animations
    // would leave another instance's call-out frozen half-faded. Only this editor's components are stopped.
    auto& animator = juce::Desktop::getInstance().getAnimator();

    // std::function lets the lambda call itself for each child, so the whole subtree under the
    // editor is covered.
    std::function<void (juce::Component&)> cancelWithin = [&] (juce::Component& c)
    {
        animator.cancelAnimation (&c, false);

        for (auto* child : c.getChildren())
            cancelWithin (*child);
    };

    cancelWithin (*this);
    // The panel animator belongs to this editor, so all of its animations can be cancelled.
    panelAnimator.cancelAllAnimations (false);
}

float PivraAudioProcessorEditor::rawValue (const char* parameterId, float fallback) const noexcept
{
    // getRawParameterValue returns null for an unknown id, and the fallback is then used.
    if (const auto* raw = processor.parameters.getRawParameterValue (parameterId))
        return raw->load();

    return fallback;
}

int PivraAudioProcessorEditor::activeSlotIndex() const noexcept
{
    // Slot A maps to 0 and slot B to 1, the index slotDirtyMask and getSlotPresetPath take.
    return processor.isStateA.load() ? 0 : 1;
}

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's sliders and knobs. While the user presses or drags one it shows its value, either in a
// linked value label (which cross-fades from its caption to the value and back) or painted over itself,
// and fades it out a moment after the release. A double-click opens inline value entry: a capsule over
// the linked label, or an edit label across the slider. Message thread only.
class InteractiveSlider : public juce::Slider,
                          public juce::Timer
{
public:
    class InlineEditLabel;

    // The label cross-fade, in the order it runs.
    enum LabelFade : int
    {
        idle = 0,
        captionOut = 1,
        valueIn = 2,
        shownWhilePressed = 3,
        hold = 4,
        valueOut = 5,
        captionIn = 6
    };

    static constexpr int captionFadeOutMs = 100;
    static constexpr int valueFadeInMs = 50;
    static constexpr int valueHoldMs = 1500;
    static constexpr int valueFadeOutMs = 100;
    static constexpr int captionFadeInMs = 50;
    static constexpr int labelTimerMs = 16;
    static constexpr int paintedHoldMs = 1500;
    static constexpr int paintedFadeMs = 500;
    static constexpr int paintedTimerMs = 33;
    static constexpr int normalDragDistance = 500;
    static constexpr int fineDragDistance = 4000;

    InteractiveSlider();
    ~InteractiveSlider() override;

    bool drawValueText = true;
    int valueDecimals = 2;
    bool displayAsInteger = false;
    float valueFontHeight = 26.0f;

    // Links the label that shows the value (null: the slider paints it). The label's text at the first
    // link is kept as the caption to put back.
    void setValueLabel (juce::Label* label);
    void setValueFont (const juce::String& family, int styleFlags);

    // Closes any inline entry at once, without applying its text.
    void dismissInlineEditor();

    float getValueAlpha() const noexcept { return valueAlpha; }
    int getLabelFadeState() const noexcept { return labelFadeState; }
    bool isInlineEditActive() const noexcept { return inlineEditActive; }
    bool isPaintedFadeRunning() const noexcept { return noLabelFadeRunning; }
    juce::Component* getInlineCapsule() const noexcept { return inlineCapsule.getComponent(); }
    // The text field of the inline entry while it is open (not once it is closing), or null.
    juce::TextEditor* getOpenTextEntry() const;
    const juce::String& getLabelCaption() const noexcept { return labelCaption; }

    juce::Font makeValueFont() const;
    static juce::Font makeValueFont (const juce::String& family, float height, int styleFlags);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void valueChanged() override;
    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;
    void timerCallback() override;

    // The two ways a typed text is applied: from the capsule, and from the edit label.
    void applyCapsuleText (const juce::String& text);
    void applyLabelEditorText (InlineEditLabel& label);

private:
    enum class Filter { none, highPass, lowPass };

    Filter filterKind() const;
    void setDragSensitivityFor (const juce::MouseEvent&);
    void beginValueDisplay();
    void showValueNow();
    void restoreLabelCaption();
    void putCaptionBack();
    void enterLabelFade (int state, juce::uint32 now);
    void labelFadeTick();
    void paintedFadeTick();
    void applyTypedText (const juce::String& text);
    void setValueAsOneGesture (double newValue);
    void openCapsule();
    void openEditLabel();

    bool noLabelFadeRunning = false;
    juce::uint32 noLabelFadeStartMs = 0;
    float valueAlpha = 0.0f;
    bool inlineEditActive = false;
    juce::String valueFontFamily;
    int valueFontStyle = juce::Font::bold;
    // The editor destroys its caption labels before its sliders: a plain pointer would be written to
    // after the label is gone (the destructor puts the caption back).
    juce::Component::SafePointer<juce::Label> valueLabel;
    juce::String labelCaption;
    int labelFadeState = idle;
    juce::uint32 labelFadeStartMs = 0;
    bool releaseSeen = false;
    juce::Component::SafePointer<juce::Component> inlineCapsule;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InteractiveSlider)
};

// The edit label of a slider without a value label: opened across the slider's middle, in the slider's
// value font and colour. The slider owns it as a child and deletes it.
class InteractiveSlider::InlineEditLabel : public juce::Label
{
public:
    InlineEditLabel (juce::Colour textColour, float fontHeight, const juce::String& fontFamily, int fontStyle);

    juce::Font makeFont() const;

    const juce::Colour textColour;
    const float fontHeight;
    const juce::String fontFamily;
    const int fontStyle;

protected:
    juce::TextEditor* createEditorComponent() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InlineEditLabel)
};

/*
 * Tests the confirm, text-input and preset-name dialog contents: their exact child rectangles at
 * default and squeezed sizes, button captions and visibility, Return-key handling, default sizing
 * and centring when shown embedded, and rendered pixels. Layout tests build contents directly and
 * read their public child components. Showing tests go through DialogTest::Parent, which owns the
 * overlays, and fetch the top content from it. Snapshot tests need a TestWindow and pump the
 * message loop before reading pixels, because painting and focus arrive asynchronously. The
 * header's expected x and width come from the measured prefix width, so they follow the font
 * rather than fixed numbers.
 */
#include "DialogTestParent.h"
#include "GuiTestSupport.h"
#include "toolkit/EmbeddedTypefaces.h"
#include "toolkit/dialog/ConfirmDialog.h"
#include "toolkit/dialog/PresetNameDialog.h"
#include "toolkit/dialog/ShowEmbeddedDialog.h"

#include <EmbeddedResources.h>

#include <cmath>
#include <functional>
#include <memory>

namespace
{
    using QelDialog::ConfirmContent;
    using QelDialog::PresetNameContent;
    using QelDialog::TextInputContent;

    class DialogContents : public GuiTestCase
    {
    };

    // Rounds up the rendered width of the prefix text in the 16-point bold font. The title label
    // starts this many pixels after the 12-pixel left inset, so the layout expectations stay right
    // if the font metrics change. The text matches the prefix label's caption checked in the
    // captions test.
    int measuredPrefixWidth()
    {
        return static_cast<int> (std::ceil (measureTextWidth (makeMontserratBoldFont (16.0f), "Kobrix  |")));
    }

    juce::Image editorBackground()
    {
        // Snapshots draw the dialog over the editor's background image, so the dimming check
        // compares against real pixels.
        return juce::ImageCache::getFromMemory (EmbeddedResources::PIVRA_BG_png, EmbeddedResources::PIVRA_BG_pngSize);
    }
}

//==============================================================================
TEST_F (DialogContents, TheThreeContentsLayOutAtTheirSizes)
{
    using R = juce::Rectangle<int>;
    const auto prefix = measuredPrefixWidth();

    ConfirmContent twoButtons ("Delete Preset", "Delete?", "Delete", "Cancel");
    ConfirmContent oneButton ("Invalid Name", "No.", "", "");
    TextInputContent textInput ("Notes", "Write", "", false);
    PresetNameContent presetName ("Save Preset", "Enter a name for the new preset", "Kick");

    // One row per content: which children act as header, body, field and buttons, and where each
    // should sit. A null field means the content has no editor to check, and an empty cancelBounds
    // means the cancel button must be hidden.
    struct Case
    {
        const char* what;
        juce::Component& content;
        juce::Component& header;     // the title label
        int headerHeight;
        juce::Component& body;       // the message or the prompt
        R bodyBounds;
        juce::Component* field;
        R fieldBounds;
        juce::Component& confirm;
        juce::Component& cancel;
        R confirmBounds;
        R cancelBounds;               // empty: hidden
    };

    const Case cases[] {
        { "confirm, two buttons", twoButtons, twoButtons.titleLabel, 28, twoButtons.messageLabel, { 14, 46, 452, 68 }, nullptr, {},
          twoButtons.confirmButton, twoButtons.cancelButton, { 102, 136, 128, 32 }, { 250, 136, 128, 32 } },
        { "confirm, one button", oneButton, oneButton.titleLabel, 28, oneButton.messageLabel, { 14, 46, 452, 68 }, nullptr, {},
          oneButton.confirmButton, oneButton.cancelButton, { 176, 136, 128, 32 }, {} },
        { "text input", textInput, textInput.titleLabel, 36, textInput.promptLabel, { 12, 54, 616, 28 }, &textInput.textEditor, { 24, 94, 592, 212 },
          textInput.confirmButton, textInput.cancelButton, { 182, 340, 128, 32 }, { 330, 340, 128, 32 } },
        { "preset name", presetName, presetName.titleLabel, 36, presetName.promptLabel, { 12, 86, 616, 16 }, &presetName.textEditor, { 24, 116, 592, 32 },
          presetName.confirmButton, presetName.cancelButton, { 182, 180, 128, 32 }, { 330, 180, 128, 32 } },
    };

    for (const auto& c : cases)
    {
        // The header is inset 12 pixels on each side. For the 480-wide confirm content the inner
        // width is 456, so the title sits at x = 12 + prefix with width 456 - prefix.
        const auto innerWidth = c.content.getWidth() - 24;
        EXPECT_EQ (c.header.getBounds(), R (12 + prefix, 6, innerWidth - prefix, c.headerHeight)) << c.what;
        EXPECT_EQ (c.body.getBounds(), c.bodyBounds) << c.what;

        if (c.field != nullptr)
            EXPECT_EQ (c.field->getBounds(), c.fieldBounds) << c.what;

        EXPECT_EQ (c.confirm.getBounds(), c.confirmBounds) << c.what;
        // Visibility is checked for every case, but bounds are compared only for a shown cancel
        // button, since a hidden one's bounds are not specified.
        EXPECT_EQ (c.cancel.isVisible(), ! c.cancelBounds.isEmpty()) << c.what;

        if (! c.cancelBounds.isEmpty())
            EXPECT_EQ (c.cancel.getBounds(), c.cancelBounds) << c.what;
    }

    EXPECT_EQ (twoButtons.getLocalBounds(), R (0, 0, 480, 180));
    EXPECT_EQ (textInput.getLocalBounds(), R (0, 0, 640, 384));
    EXPECT_EQ (presetName.getLocalBounds(), R (0, 0, 640, 224));
    EXPECT_TRUE (textInput.textEditor.isMultiLine() && textInput.textEditor.getReturnKeyStartsNewLine());
    EXPECT_FALSE (presetName.textEditor.isMultiLine() || presetName.textEditor.getReturnKeyStartsNewLine());
    // The multi-line text input lets Return start a new line, so the content itself does not take
    // Return as confirm. Single-line contents do take it.
    EXPECT_FALSE (textInput.acceptsReturnKey());
    EXPECT_TRUE (presetName.acceptsReturnKey() && twoButtons.acceptsReturnKey());

    // Squeezed, the prefix never gets more than the inner width and the title gets the rest, never less than 0.
    twoButtons.setSize (40, 30);
    // At width 40 the inner width is 16, so the prefix is clamped to 16 and the title starts at 28
    // with width 0. The message's 14-pixel insets leave it 12 wide, and its top at 36 is below the
    // 30-pixel height, so its height clamps to 0.
    EXPECT_EQ (twoButtons.prefixLabel.getBounds(), R (12, 6, 16, 18));
    EXPECT_EQ (twoButtons.titleLabel.getBounds(), R (28, 6, 0, 18));
    EXPECT_EQ (twoButtons.messageLabel.getBounds(), R (14, 36, 12, 0));
}

TEST_F (DialogContents, ButtonCaptionsAreUpperCaseAndAnEmptyCancelTextLeavesOneButton)
{
    struct Case { juce::String confirm, cancel; const char* confirmCaption; const char* cancelCaption; bool twoButtons; };

    const Case cases[] {
        { "Delete", "Cancel", "DELETE", "CANCEL", true },
        { "", "", "OK", "CANCEL", false },
        { "oVerWrite", "not now", "OVERWRITE", "NOT NOW", true },
        { "", "Keep", "OK", "KEEP", true },
    };

    for (const auto& c : cases)
    {
        // Empty confirm text falls back to OK. Empty cancel text still yields a CANCEL caption but
        // hides the button, so only the cancel text decides between one and two buttons. Captions
        // are upper-cased as given.
        ConfirmContent content ("t", "m", c.confirm, c.cancel);
        EXPECT_EQ (content.confirmButton.getButtonText(), c.confirmCaption);
        EXPECT_EQ (content.cancelButton.getButtonText(), c.cancelCaption);
        EXPECT_EQ (content.cancelButton.isVisible(), c.twoButtons) << c.confirm << "/" << c.cancel;
        EXPECT_FALSE (content.confirmButton.getWantsKeyboardFocus() || content.cancelButton.getWantsKeyboardFocus());
    }

    PresetNameContent name ("t", "p", "n");
    EXPECT_EQ (name.confirmButton.getButtonText(), "CONFIRM");
    EXPECT_EQ (name.cancelButton.getButtonText(), "CANCEL");
    EXPECT_EQ (name.prefixLabel.getText(), "Kobrix  |");
}

TEST_F (DialogContents, AContentWithoutASizeIsShownAt480By180InTheMiddle)
{
    DialogTest::Parent parent;

    // Each size has at least one zero dimension. A zero is replaced by 480 or 180 and a nonzero
    // value is kept; for example, 300x0 becomes 300x180.
    for (const auto size : { juce::Point<int> { 0, 0 }, juce::Point<int> { 300, 0 }, juce::Point<int> { 0, 100 } })
    {
        QelDialog::showEmbeddedDialog<QelDialog::QelModalContent> (
            &parent,
            [size] { auto c = std::make_unique<QelDialog::QelModalContent>(); c->setSize (size.x, size.y); return c; },
            {}, {});

        // The parent is 800x480, so 300x180 is centred at (250, 150).
        const auto expectedWidth = size.x > 0 ? size.x : 480;
        const auto expectedHeight = size.y > 0 ? size.y : 180;
        EXPECT_EQ (parent.topHost()->getContent()->getBounds(),
                   juce::Rectangle<int> ((800 - expectedWidth) / 2, (480 - expectedHeight) / 2, expectedWidth, expectedHeight));
        // Removing the overlay makes the next pass's topHost the new dialog rather than this one.
        parent.removeDialogOverlay (parent.topHost());
    }
}

TEST_F (DialogContents, ConfirmDialogPicturesWithOneAndTwoButtons)
{
    DialogTest::Parent parent (editorBackground());
    GuiTest::TestWindow window (parent);

    QelDialog::showConfirmDialog (&parent, "Delete Preset", "Delete this preset?\nKick", "Delete", "Cancel", {});
    GuiTest::pump();
    auto* content = parent.topContent<ConfirmContent>();
    ASSERT_NE (content, nullptr);

    // Two lines in the message label, centred: the text sits in its middle and reaches neither side.
    const auto twoButtons = GuiTest::saveSnapshot (parent, "dialog-confirm-two-buttons");
    const auto message = content->messageLabel.getBounds() + content->getPosition();
    // The corner pixel must equal the background scaled to the parent's size and blended halfway
    // to black, within a tolerance of 8.
    EXPECT_TRUE (GuiTest::coloursMatch (twoButtons.getPixelAt (5, 5),
                                        parent.background.rescaled (800, 480).getPixelAt (5, 5).interpolatedWith (juce::Colours::black, 0.5f), 8))
        << "the overlay dims the parent by half";

    // Counts the rows of the message area in which any pixel between x0 and x1 is brighter than
    // 0.8. The break makes each row count at most once.
    const auto brightRowsIn = [&] (int x0, int x1)
    {
        int rows = 0;
        for (int y = message.getY(); y < message.getBottom(); ++y)
            for (int x = x0; x < x1; ++x)
                if (twoButtons.getPixelAt (x, y).getBrightness() > 0.8f) { ++rows; break; }
        return rows;
    };

    EXPECT_GT (brightRowsIn (message.getCentreX() - 40, message.getCentreX() + 40), 14) << "two lines of text (one gives about 11 rows)";
    EXPECT_EQ (brightRowsIn (message.getX(), message.getX() + 100), 0) << "centred, not left-aligned";

    parent.removeDialogOverlay (parent.topHost());
    QelDialog::showConfirmDialog (&parent, "Invalid Name", "The name is empty.", "", "", {});
    GuiTest::pump();
    GuiTest::saveSnapshot (parent, "dialog-confirm-one-button");
}

TEST_F (DialogContents, TheNameFieldShowsItsRingOnlyWithTheFocus)
{
    DialogTest::Parent parent (editorBackground());
    GuiTest::TestWindow window (parent);
    // The parent holds the focus before the dialog opens, so the field's focus must come from the
    // dialog opening.
    parent.grabKeyboardFocus();
    GuiTest::pump (30);

    QelDialog::showPresetNameDialog (&parent, "Save Preset", "Enter a name for the new preset", "My Preset", {});
    GuiTest::pump (50);
    auto* content = parent.topContent<PresetNameContent>();
    ASSERT_NE (content, nullptr);
    ASSERT_TRUE (content->textEditor.hasKeyboardFocus (true));

    const auto field = content->textEditor.getBounds() + content->getPosition();
    // A point on the field's top edge, 200 pixels right of its centre, clear of the rounded
    // corners, where the focus ring draws white.
    const auto ringPoint = juce::Point<int> (field.getCentreX() + 200, field.getY());
    const auto focused = GuiTest::saveSnapshot (parent, "dialog-name-focused");
    EXPECT_TRUE (GuiTest::coloursMatch (focused.getPixelAt (ringPoint.x, ringPoint.y), juce::Colours::white, 16));

    // The window's own focus may arrive late and hand the keys back to the dialog's field: take them again.
    for (int i = 0; i < 10 && content->textEditor.hasKeyboardFocus (true); ++i)
    {
        // Each pass clears the focus and pumps so that a late focus-in can run. The loop stops as
        // soon as the field has lost the focus, after at most 10 tries.
        content->unfocusAllComponents();
        GuiTest::pump (60);
    }

    ASSERT_FALSE (content->textEditor.hasKeyboardFocus (true));
    const auto unfocused = GuiTest::saveSnapshot (parent, "dialog-name-unfocused");
    // Without the focus, the same edge point shows the field's own grey instead of the white ring.
    EXPECT_TRUE (GuiTest::coloursMatch (unfocused.getPixelAt (ringPoint.x, ringPoint.y), juce::Colour (0xFF2D2D2D), 4));
    // The field's corners are round: the very corner shows the panel, not the field's grey.
    EXPECT_FALSE (GuiTest::coloursMatch (unfocused.getPixelAt (field.getX(), field.getY()), juce::Colour (0xFF2D2D2D), 4));

    // A second unfocused snapshot rendered at twice the scale.
    GuiTest::saveSnapshot (parent, "dialog-name-unfocused-2x", 2.0f);
}

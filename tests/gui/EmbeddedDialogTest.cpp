/*
 * Tests the embedded dialogs shown over a DialogTest::Parent: each case builds a parent inside a
 * test window, shows a confirm, preset-name or multi-line text dialog, and drives it with key
 * presses sent through the window's peer or with clicks. The callbacks record into the fixture's
 * results and names, and the tests compare those with the parent's remaining hosts and the keys
 * that fell through to it. Loops that run several cases build a fresh window and parent for each
 * case, so no dialog left open by one case sees the next case's keys. Shared-pointer tokens
 * captured by callbacks show, through their use count, whether any copy of a callback outlived the
 * dialog.
 */
#include "DialogTestParent.h"
#include "GuiTestSupport.h"
#include "toolkit/dialog/ConfirmDialog.h"
#include "toolkit/dialog/PresetNameDialog.h"
#include "toolkit/dialog/ShowEmbeddedDialog.h"

#include <functional>
#include <memory>
#include <vector>

namespace
{
    using QelDialog::ConfirmContent;
    using QelDialog::PresetNameContent;
    using QelDialog::TextInputContent;

    // Key presses shared by the tests; letterA stands for a key no dialog handles, so it shows
    // whether unhandled keys fall through to the parent.
    const juce::KeyPress escapeKey { juce::KeyPress::escapeKey };
    const juce::KeyPress returnKey { juce::KeyPress::returnKey };
    // Return with Ctrl or Shift is how the tests tell a Return meant for a text field from one
    // meant for the overlay.
    const juce::KeyPress ctrlReturn { juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0 };
    const juce::KeyPress shiftReturn { juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0 };
    const juce::KeyPress tabKey { juce::KeyPress::tabKey };
    const juce::KeyPress letterA { 'a', {}, 'a' };

    // A parent in a real window, with what the dialogs hand back.
    class EmbeddedDialogs : public GuiTestCase
    {
    public:
        // The window was constructed from a reference to the parent, so it is released first;
        // resetting both here also cleans up after a test that ends early on a failed ASSERT.
        void TearDown() override
        {
            window.reset();
            parent.reset();
            GuiTestCase::TearDown();
        }

        // Gives the parent keyboard focus so keys sent through the peer reach it and the overlays
        // over it, and pumps the message loop so the window is up before a dialog is shown.
        void openWindow()
        {
            parent = std::make_unique<DialogTest::Parent>();
            window = std::make_unique<GuiTest::TestWindow> (*parent);

            parent->grabKeyboardFocus();
            GuiTest::pump (30);
        }

        // Keys take the same path as real key presses, so whichever component holds the focus gets
        // them first.
        void key (const juce::KeyPress& k) { window->peer().handleKeyPress (k); }

        void type (const juce::String& text)
        {
            // Each character goes as its own key press, used as both the key code and the text
            // character.
            for (auto c : text)
                key (juce::KeyPress (static_cast<int> (c), {}, c));
        }

        // Click positions are worked out in the parent's coordinates, from the centre of the given
        // child.
        juce::Point<int> centreOf (juce::Component& c) const
        {
            return parent->getLocalPoint (&c, c.getLocalBounds().getCentre());
        }

        // The callback only records the result; the pump lets the dialog appear before the test
        // acts on it.
        void showConfirm (const juce::String& message = "Message", const juce::String& cancel = "Cancel")
        {
            QelDialog::showConfirmDialog (parent.get(), "Title", message, "Confirm", cancel,
                                          [this] (int r) { results.push_back (r); });
            GuiTest::pump();
        }

        // The callback pushes the result and the name together, so results and names line up by
        // index.
        void showName (const juce::String& initial = "My Preset")
        {
            QelDialog::showPresetNameDialog (parent.get(), "Save Preset", "Enter a name for the new preset", initial,
                                             [this] (int r, const juce::String& n) { results.push_back (r); names.add (n); });
            GuiTest::pump();
        }

        // A text dialog whose field takes several lines: plain Return is not a confirmation there.
        void showMultiLine (bool focusTheField)
        {
            // Built straight on showEmbeddedDialog with three callbacks: one makes the content,
            // one sets up the host's look and feel and, if asked, puts the focus in the field, and
            // one records the result.
            QelDialog::showEmbeddedDialog<TextInputContent> (
                parent.get(),
                [] { return std::make_unique<TextInputContent> ("Notes", "Write", "", false); },
                [focusTheField] (TextInputContent* content, juce::Component* host, QelDialog::DialogCompletion)
                {
                    host->setLookAndFeel (&content->lookAndFeel);
                    if (focusTheField)
                        content->textEditor.grabKeyboardFocus();
                },
                [this] (TextInputContent*, int r) { results.push_back (r); });
            GuiTest::pump();
        }

        std::unique_ptr<DialogTest::Parent> parent;
        std::unique_ptr<GuiTest::TestWindow> window;
        std::vector<int> results;
        juce::StringArray names;
    };
}

//==============================================================================
TEST_F (EmbeddedDialogs, KeysOnTheOverlayGiveTheirResultsOrFallThrough)
{
    enum class Dialog { confirm, multiLineOnOverlay, multiLineInField };

    // A result of -1 means none is expected and the dialog must stay open; fallsThrough says
    // whether the key must reach the parent unhandled.
    struct Case { const char* what; Dialog dialog; juce::KeyPress key; int result; bool fallsThrough; };

    const Case cases[] {
        { "Escape cancels", Dialog::confirm, escapeKey, 0, false },
        { "Return confirms", Dialog::confirm, returnKey, 1, false },
        { "Ctrl+Return confirms", Dialog::confirm, ctrlReturn, 1, false },
        { "another key goes on to the parent", Dialog::confirm, letterA, -1, true },
        { "Return that the content refuses goes on", Dialog::multiLineOnOverlay, returnKey, -1, true },
        { "Ctrl+Return confirms even so", Dialog::multiLineOnOverlay, ctrlReturn, 1, false },
        { "Escape cancels a multi-line dialog", Dialog::multiLineOnOverlay, escapeKey, 0, false },
        { "Return in a multi-line field is a new line", Dialog::multiLineInField, returnKey, -1, false },
        { "Ctrl+Return in a multi-line field confirms", Dialog::multiLineInField, ctrlReturn, 1, false },
    };

    for (const auto& c : cases)
    {
        openWindow();
        results.clear();

        if (c.dialog == Dialog::confirm)
            showConfirm();
        else
            showMultiLine (c.dialog == Dialog::multiLineInField);

        // An ASSERT ends the whole test here, since without a host the key below would only test
        // the parent.
        ASSERT_NE (parent->topHost(), nullptr) << c.what;
        key (c.key);
        GuiTest::pump();

        // For example, Escape on the confirm dialog expects {0}, while letterA expects {} and one
        // entry in keysThatFellThrough.
        const auto expected = c.result < 0 ? std::vector<int> {} : std::vector<int> { c.result };
        EXPECT_EQ (results, expected) << c.what;
        // An answered dialog is removed, so the hosts are empty exactly when a result is expected.
        EXPECT_EQ (parent->hosts.empty(), c.result >= 0) << c.what;
        EXPECT_EQ (parent->keysThatFellThrough.size(), c.fallsThrough ? 1 : 0) << c.what;

        // Return kept by the focused multi-line field is typed into the empty field, which then
        // holds a single new line.
        if (c.dialog == Dialog::multiLineInField && c.result < 0)
            EXPECT_EQ (parent->topContent<TextInputContent>()->textEditor.getText(), "\n") << c.what;

        window.reset();
        parent.reset();
    }
}

TEST_F (EmbeddedDialogs, EveryResultArrivesExactlyOnceWhenKeysAndClicksRace)
{
    using Step = std::function<void (EmbeddedDialogs&)>;

    // Each case sends two or more answers close together; the expected result is always that of
    // the first, delivered once.
    struct Case { const char* what; bool nameDialog; Step steps; int result; };

    // Finds the confirm button of whichever dialog is on top, trying the confirm content first and
    // then the preset-name content.
    const auto confirmButton = [] (EmbeddedDialogs& t) -> BarButton& {
        if (auto* c = t.parent->topContent<ConfirmContent>())
            return c->confirmButton;
        return t.parent->topContent<PresetNameContent>()->confirmButton;
    };

    const Case cases[] {
        { "a double click on the confirm button", false,
          [&] (EmbeddedDialogs& t) { const auto at = t.centreOf (confirmButton (t)); t.window->click (at); t.window->click (at); }, 1 },
        { "a double click on the cancel button", false,
          [] (EmbeddedDialogs& t) { const auto at = t.centreOf (t.parent->topContent<ConfirmContent>()->cancelButton);
                                    t.window->click (at); t.window->click (at); }, 0 },
        { "two posted clicks on both buttons", false,
          [] (EmbeddedDialogs& t) { auto* c = t.parent->topContent<ConfirmContent>();
                                    // triggerClick posts its click, so all three clicks are queued
                                    // before any is delivered; only the first, CANCEL, may count.
                                    c->cancelButton.triggerClick(); c->confirmButton.triggerClick(); c->cancelButton.triggerClick(); }, 0 },
        { "Escape then Return", false, [] (EmbeddedDialogs& t) { t.key (escapeKey); t.key (returnKey); }, 0 },
        { "Return then Escape", false, [] (EmbeddedDialogs& t) { t.key (returnKey); t.key (escapeKey); }, 1 },
        { "the callbacks of both buttons kept and called after the dialog is gone", false,
          [] (EmbeddedDialogs& t) { auto* c = t.parent->topContent<ConfirmContent>();
                                    // Copies of the buttons' handlers outlive the dialog; once the
                                    // first call has answered, the later calls must add nothing.
                                    const auto cancel = c->cancelButton.onClick;
                                    const auto confirm = c->confirmButton.onClick;
                                    cancel(); confirm(); cancel(); }, 0 },
        { "Return in the name field, then Ctrl+Return before the field's Return is delivered", true,
          [] (EmbeddedDialogs& t) { t.key (returnKey); t.key (ctrlReturn); }, 1 },
        { "Return in the name field, then the field loses the focus", true,
          [] (EmbeddedDialogs& t) { t.key (returnKey); t.parent->grabKeyboardFocus(); }, 1 },
        { "Escape in the name field, then a click on CANCEL, then Return", true,
          [] (EmbeddedDialogs& t) { t.key (escapeKey); GuiTest::pump();
                                    t.window->click (t.centreOf (t.parent->topContent<PresetNameContent>()->cancelButton));
                                    t.key (returnKey); }, 0 },
        { "a submit kept and called after a click on CONFIRM", true,
          [&] (EmbeddedDialogs& t) { const auto submit = t.parent->topContent<PresetNameContent>()->onSubmit;
                                     t.window->click (t.centreOf (confirmButton (t))); submit(); }, 1 },
    };

    for (const auto& c : cases)
    {
        openWindow();
        results.clear();

        if (c.nameDialog)
            showName();
        else
            showConfirm();

        c.steps (*this);
        // The longer pump lets posted clicks and deferred submits arrive before the count is
        // checked.
        GuiTest::pump (50);

        EXPECT_EQ (results, std::vector<int> { c.result }) << c.what;
        EXPECT_TRUE (parent->hosts.empty()) << c.what;

        window.reset();
        parent.reset();
    }
}

TEST_F (EmbeddedDialogs, WithoutAParentOrAContentNothingIsShownAndEveryCallbackIsReleased)
{
    struct Case { const char* what; bool withParent; bool refusing; bool makesContent; };

    const Case cases[] {
        { "a null parent", false, false, true },
        { "a null content", true, false, false },
        { "a parent that refuses the overlay", true, true, true },
    };

    for (const auto& c : cases)
    {
        // No window is needed: in each case nothing may be shown at all.
        DialogTest::Parent target;
        target.refuseOverlays = c.refusing;
        // Every callback captures token; a use count back at 1 afterwards means no copy of any
        // callback was kept.
        auto token = std::make_shared<int> (0);
        int made = 0, calls = 0;

        QelDialog::showEmbeddedDialog<ConfirmContent> (
            c.withParent ? &target : nullptr,
            [token, &made, &c]() -> std::unique_ptr<ConfirmContent> {
                ++made;
                return c.makesContent ? std::make_unique<ConfirmContent> ("t", "m", "", "") : nullptr;
            },
            [token, &calls] (ConfirmContent*, juce::Component*, QelDialog::DialogCompletion) { ++calls; },
            [token, &calls] (ConfirmContent*, int) { ++calls; });

        // The content factory runs only when there is a parent; a parent that refuses the overlay
        // still has the content made once.
        EXPECT_EQ (made, c.withParent ? 1 : 0) << c.what;
        EXPECT_EQ (calls, 0) << c.what;
        EXPECT_TRUE (target.hosts.empty()) << c.what;
        // The parent keeps just the one child it starts with: no host was added.
        EXPECT_EQ (target.getNumChildComponents(), 1) << c.what;
        EXPECT_EQ (token.use_count(), 1) << c.what << ": a callback was kept";
    }

    // The show functions are as quiet without a parent.
    auto token = std::make_shared<int> (0);
    // FAIL inside a callback would flag any call of it; neither show function may call back
    // without a parent.
    QelDialog::showConfirmDialog (nullptr, "t", "m", "", "", [token] (int) { FAIL(); });
    QelDialog::showPresetNameDialog (nullptr, "t", "p", "n", [token] (int, const juce::String&) { FAIL(); });
    EXPECT_EQ (token.use_count(), 1);
}

TEST_F (EmbeddedDialogs, OnceAnsweredAllCopiesAreReleasedWithTheDialog)
{
    openWindow();
    auto token = std::make_shared<int> (0);
    QelDialog::showConfirmDialog (parent.get(), "t", "m", "Yes", "No", [token, this] (int r) { results.push_back (r); });
    EXPECT_GT (token.use_count(), 1);

    // Escape answers at once: the result and the release of every copy are checked without pumping
    // the message loop.
    key (escapeKey);
    EXPECT_EQ (results, std::vector<int> { 0 });
    EXPECT_EQ (token.use_count(), 1);
}

TEST_F (EmbeddedDialogs, TheResultCallbackMayCloseTheParentOrTheDialogOrOpenTheNextDialog)
{
    // No window here: the parent itself is destroyed by one of the callbacks.
    enum class Action { destroyParent, closeThisDialog, openAnother };

    for (const auto action : { Action::destroyParent, Action::closeThisDialog, Action::openAnother })
    {
        auto target = std::make_unique<DialogTest::Parent>();
        int answers = 0;

        // The callback captures target by reference, so it can reset the parent that shows its own
        // dialog.
        QelDialog::showConfirmDialog (target.get(), "First", "m", "", "Cancel", [&] (int)
        {
            ++answers;

            if (action == Action::destroyParent)
                target.reset();
            else if (action == Action::closeThisDialog)
                target->removeDialogOverlay (target->topHost());
            else
                QelDialog::showConfirmDialog (target.get(), "Second", "m", "", "", {});
        });

        auto* first = target->topHost();
        ASSERT_NE (first, nullptr);
        // With no window, the key goes straight to the host's keyPressed.
        first->keyPressed (returnKey);

        EXPECT_EQ (answers, 1);

        if (action == Action::destroyParent)
        {
            // The callback destroyed the parent while its own dialog was answering, and the test
            // only checks that the call returned with target null.
            EXPECT_EQ (target, nullptr);
            continue;
        }

        if (action == Action::closeThisDialog)
        {
            EXPECT_TRUE (target->hosts.empty());
        }
        else
        {
            // A dialog opened from the first one's callback stays, while the first host is gone.
            ASSERT_EQ (target->hosts.size(), 1u);
            EXPECT_EQ (target->topContent<ConfirmContent>()->titleLabel.getText(), "Second");
        }
    }
}

TEST_F (EmbeddedDialogs, ClicksOnTheDimmedAreaReachNothing)
{
    openWindow();
    showConfirm();
    auto* content = parent->topContent<ConfirmContent>();
    const auto contentBounds = content->getBounds();

    // A corner of the parent, one pixel left of the content, the content's bottom edge (one past
    // its last row), the far corner, and a point inside the message label: none of them is a
    // button.
    for (const auto at : { juce::Point<int> { 5, 5 }, juce::Point<int> { contentBounds.getX() - 1, contentBounds.getCentreY() },
                           juce::Point<int> { contentBounds.getCentreX(), contentBounds.getBottom() }, juce::Point<int> { 795, 475 },
                           parent->getLocalPoint (&content->messageLabel, juce::Point<int> { 2, 2 }) })
        window->click (at);

    GuiTest::pump();
    // underneath counts the presses reaching the component below the overlay; zero means the
    // overlay took every click.
    EXPECT_EQ (parent->underneath.presses, 0);
    EXPECT_TRUE (results.empty());
    EXPECT_EQ (parent->hosts.size(), 1u);
    EXPECT_TRUE (parent->topHost()->hasKeyboardFocus (false)) << "a click on the overlay leaves the focus where it was";
}

TEST_F (EmbeddedDialogs, TheNameDialogTakesTheTypedNameAsTyped)
{
    // Typing replaces the selected initial name; Return in the field confirms with the text untouched.
    openWindow();
    showName ("Kick");
    auto* content = parent->topContent<PresetNameContent>();
    ASSERT_NE (content, nullptr);
    EXPECT_TRUE (content->textEditor.hasKeyboardFocus (false));
    // The initial name is selected, so the first typed character replaces it rather than adding to
    // it.
    EXPECT_EQ (content->textEditor.getHighlightedText(), "Kick");

    // Leading and trailing spaces, dots and slashes must reach the callback unchanged: the dialog
    // neither trims the text nor treats it as a path.
    type ("  ../Drums/Snare.qel ");
    key (returnKey);
    GuiTest::pump (50);
    EXPECT_EQ (results, std::vector<int> { 1 });
    EXPECT_EQ (names, juce::StringArray { "  ../Drums/Snare.qel " });

    // Nothing of it went to disk: the toolkit only passes the text on. (Earlier tests of the same process may
    // have installed the factory presets there.)
    juce::Array<juce::File> files;
    // Searches the whole home directory tree for any file whose name holds Snare.
    juce::File::getSpecialLocation (juce::File::userHomeDirectory).findChildFiles (files, juce::File::findFiles, true, "*Snare*");
    EXPECT_TRUE (files.isEmpty());

    // CANCEL hands the text back too; Escape in the field leaves the dialog open.
    results.clear();
    names.clear();
    showName ("Kick");
    content = parent->topContent<PresetNameContent>();
    type ("Hat");
    // Escape is kept by the field, so no result arrives and the dialog stays open.
    key (escapeKey);
    GuiTest::pump (50);
    EXPECT_TRUE (results.empty());
    ASSERT_EQ (parent->hosts.size(), 1u);

    // CANCEL still hands back the typed text, with result 0.
    window->click (centreOf (content->cancelButton));
    GuiTest::pump (50);
    EXPECT_EQ (results, std::vector<int> { 0 });
    EXPECT_EQ (names, juce::StringArray { "Hat" });

    // Shift+Return is not the field's: it reaches the overlay, which confirms.
    results.clear();
    showName ("Kick");
    key (shiftReturn);
    GuiTest::pump (50);
    EXPECT_EQ (results, std::vector<int> { 1 });
}

TEST_F (EmbeddedDialogs, ReturnAfterTabStillConfirmsBecauseTheButtonsTakeNoFocus)
{
    for (const auto nameDialog : { false, true })
    {
        for (const auto tabs : { 1, 2, 3 })
        {
            openWindow();
            results.clear();

            if (nameDialog)
                showName();
            else
                showConfirm();

            // One to three tabs, to move the focus on more than once.
            for (int i = 0; i < tabs; ++i)
                key (tabKey);

            GuiTest::pump();
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            // The focus never lands on a button, so the Return below still confirms instead of
            // pressing a focused button.
            EXPECT_EQ (dynamic_cast<juce::Button*> (focused), nullptr) << tabs << " tabs";

            key (returnKey);
            GuiTest::pump (50);
            EXPECT_EQ (results, std::vector<int> { 1 }) << (nameDialog ? "name dialog, " : "confirm dialog, ") << tabs << " tabs";

            window.reset();
            parent.reset();
        }
    }
}

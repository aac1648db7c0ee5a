/*
 * Exercises QelStateMenu, a four-row menu built from a title, a flag that enables the paste row,
 * four item callbacks and a dismissal callback. Each test puts the menu inside a Host component
 * shown through GuiTest::TestWindow, clicks row centres worked out by itemCentre, pumps the
 * message loop and checks what the callbacks counted. The fixture's ManualClock drives the rows'
 * hover fades. settle must run before a test ends so the shared ticker holds no clients when
 * GuiTestCase::TearDown checks it. The tests cover double clicks, a disabled paste row, empty
 * callbacks, a callback that deletes the menu, row layout at several heights, and the menu inside
 * a CallOutBox.
 */
#include "GuiTestSupport.h"
#include "toolkit/CalloutLookAndFeel.h"
#include "toolkit/QelUiTicker.h"
#include "toolkit/ThemeColours.h"
#include "toolkit/dialog/QelStateMenu.h"

#include <functional>
#include <memory>

namespace
{
    using QelDialog::QelStateMenu;

    // The values double as row indices and child indices (getChildComponent (item)), and numItems
    // sizes the per-item arrays.
    enum Item { first, copy, paste, reset, numItems };

    // Where the editor puts a menu: 160 by 128, four rows of 32.
    constexpr int menuWidth = 160, menuHeight = 128;

    juce::Point<int> itemCentre (juce::Point<int> menuTopLeft, int item)
    {
        // For example, with 32-pixel rows and the menu at (20, 20), paste (2) lands at (20 + 80,
        // 20 + 64 + 16) = (100, 100).
        return menuTopLeft + juce::Point<int> (menuWidth / 2, item * QelStateMenu::rowHeight + QelStateMenu::rowHeight / 2);
    }

    struct Counts
    {
        // Zero-initialised, so a test can expect exactly 0 or 1 per item.
        int items[numItems] {};
        int dismissals = 0;
    };

    class Host final : public juce::Component
    {
    public:
        Host() { setSize (320, 240); }
        void paint (juce::Graphics& g) override { g.fillAll (ThemeColours::darkGrey); }
    };

    class StateMenus : public GuiTestCase
    {
    protected:
        std::unique_ptr<QelStateMenu> makeMenu (Counts& counts, bool pasteEnabled = true)
        {
            // count (item) returns a callback holding its own copy of item and a reference to
            // counts, so counts must outlive the menu.
            auto count = [&counts] (int item) { return [&counts, item] { ++counts.items[item]; }; };
            // Arguments are title, paste enabled, the four item callbacks in Item order, then the
            // dismissal callback.
            return std::make_unique<QelStateMenu> ("Copy A to B", pasteEnabled, count (first), count (copy), count (paste),
                                                   count (reset), [&counts] { ++counts.dismissals; });
        }

        // Lets the items' hover fades finish, so no ticker client outlives the test.
        void settle (GuiTest::TestWindow& window)
        {
            // Moving the pointer to (-100, -100) ends every row's hover.
            window.leave();
            // Only this clock moves the fades, so it must pass the hover duration before the
            // single tick below finishes them.
            clock.advance (BarButton::hoverDurationMs + 10);
            QelUiTicker::getInstance().tickClients();
        }

        // Declared before host, so it is destroyed after the host and its menus.
        GuiTest::ManualClock clock;
        Host host;
        const juce::Point<int> menuAt { 20, 20 };
    };
}

//==============================================================================
TEST_F (StateMenus, EachItemGivesItsOwnCallbackAndOneDismissalEvenWhenDoubleClicked)
{
    // Each item gets fresh counts, a fresh menu and a fresh window. Nothing carries over between
    // iterations except the host.
    for (int item = first; item < numItems; ++item)
    {
        SCOPED_TRACE (item);
        Counts counts;
        auto menu = makeMenu (counts);
        host.addAndMakeVisible (*menu);
        menu->setBounds ({ menuAt.x, menuAt.y, menuWidth, menuHeight });
        GuiTest::TestWindow window (host);

        // The owner's dismissal is asynchronous, so a second click can reach the menu before it goes.
        window.click (itemCentre (menuAt, item));
        window.click (itemCentre (menuAt, item));
        // Gives the asynchronous dismissal time to run after both clicks.
        GuiTest::pump (30);

        for (int other = first; other < numItems; ++other)
            EXPECT_EQ (counts.items[other], other == item ? 1 : 0) << "item " << other;

        // Two clicks still yield one dismissal.
        EXPECT_EQ (counts.dismissals, 1);
        settle (window);
    }
}

TEST_F (StateMenus, DisabledPasteSendsNothingAndAnEmptyCallbackStillDismisses)
{
    Counts counts;
    auto menu = makeMenu (counts, false);
    host.addAndMakeVisible (*menu);
    menu->setBounds ({ menuAt.x, menuAt.y, menuWidth, menuHeight });
    GuiTest::TestWindow window (host);

    // With paste disabled, the click neither calls the paste callback nor dismisses the menu.
    window.click (itemCentre (menuAt, paste));
    GuiTest::pump (30);
    EXPECT_EQ (counts.items[paste], 0);
    EXPECT_EQ (counts.dismissals, 0);

    // A menu whose reset item has no callback: the choice still closes the menu.
    int dismissals = 0;
    // Every item callback is an empty std::function, and only the dismissal is set.
    QelStateMenu sparse ("Copy B to A", true, {}, {}, {}, {}, [&dismissals] { ++dismissals; });
    host.addAndMakeVisible (sparse);
    // Placed beside the first menu. It runs past the host's 320-pixel width, but its reset centre,
    // (260, 132), lies inside.
    sparse.setBounds ({ 180, menuAt.y, menuWidth, menuHeight });
    window.click (itemCentre ({ 180, menuAt.y }, reset));
    GuiTest::pump (30);
    EXPECT_EQ (dismissals, 1);

    settle (window);
}

TEST_F (StateMenus, AnItemCallbackMayDeleteTheMenuAndTheDismissalIsThenSkipped)
{
    // The callback deletes the menu, and with it the button whose click is running; then it reads its own
    // captures. Under the address sanitizer this fails unless the menu calls through copies and touches
    // nothing of the action afterwards.
    std::unique_ptr<QelStateMenu> menu;
    // Shared, so the count stays readable whether the menu holds the callback or a copy of it.
    auto afterDeletion = std::make_shared<int> (0);
    int dismissals = 0;

    menu = std::make_unique<QelStateMenu> ("Copy A to B", true, [] {},
                                           [&menu, afterDeletion, label = juce::String ("read after the menu is gone")]
                                           {
                                               menu.reset();
                                               if (label.isNotEmpty())
                                                   ++*afterDeletion;
                                           },
                                           [] {}, [] {}, [&dismissals] { ++dismissals; });
    host.addAndMakeVisible (*menu);
    menu->setBounds ({ menuAt.x, menuAt.y, menuWidth, menuHeight });
    GuiTest::TestWindow window (host);

    window.click (itemCentre (menuAt, copy));
    GuiTest::pump (30);

    // The callback's reset left the owning pointer empty.
    EXPECT_EQ (menu, nullptr);
    EXPECT_EQ (*afterDeletion, 1);
    EXPECT_EQ (dismissals, 0) << "the menu was gone when the callback returned";
    settle (window);
}

TEST_F (StateMenus, RowsAreThirtyTwoPixelsFromTheTopAndTheLastTakesWhatRemains)
{
    struct Case { int height; int rows[numItems]; };
    // Rows are laid out top-down at 32 pixels until the height runs out. At 100 the last row gets
    // 100 - 96 = 4, and at 40 the second gets 8 and the rest nothing.
    const Case cases[] { { 128, { 32, 32, 32, 32 } }, { 100, { 32, 32, 32, 4 } }, { 40, { 32, 8, 0, 0 } }, { 0, { 0, 0, 0, 0 } } };

    Counts counts;
    // Never shown: only child bounds are checked, so no window is needed.
    auto menu = makeMenu (counts);

    for (const auto& c : cases)
    {
        // Resizing lays the rows out again. Each case is checked against the running top, so every
        // row must start where the previous one ended.
        menu->setSize (menuWidth, c.height);
        int top = 0;

        for (int item = first; item < numItems; ++item)
        {
            const auto bounds = menu->getChildComponent (item)->getBounds();
            EXPECT_EQ (bounds, juce::Rectangle<int> (0, top, menuWidth, c.rows[item])) << "height " << c.height << ", item " << item;
            top += c.rows[item];
        }
    }
}

TEST_F (StateMenus, InItsCallOutTheMenuShowsItsItemsAndAChoiceClosesTheCallOut)
{
    TransparentCalloutLaf_Global calloutLaf;
    Counts counts;
    GuiTest::TestWindow window (host);

    // Becomes null once the box is deleted. That lets the dismissal callback skip a closed box and
    // pumpUntil wait for the box to close.
    juce::Component::SafePointer<juce::CallOutBox> box;
    // Paste is disabled here, and the dismissal callback closes the call-out as the owner would.
    auto menu = std::make_unique<QelStateMenu> ("Copy A to B", false,
                                                [&counts] { ++counts.items[first]; }, [&counts] { ++counts.items[copy]; },
                                                [&counts] { ++counts.items[paste]; }, [&counts] { ++counts.items[reset]; },
                                                [&counts, &box]
                                                {
                                                    ++counts.dismissals;
                                                    if (box != nullptr)
                                                        box->dismiss();
                                                });
    menu->setSize (menuWidth, menuHeight);
    // Kept because ownership moves into the call-out box.
    auto* menuPtr = menu.get();

    // As the editor opens it beside a slot button: no arrow, and the look-and-feel that draws no box (set
    // after the arrow: only a new look-and-feel lays the box out again).
    box = &juce::CallOutBox::launchAsynchronously (std::move (menu), { 40, 40, 40, 24 }, &host);
    box->setArrowSize (0.0f);
    box->setLookAndFeel (&calloutLaf);
    GuiTest::pump (30);

    // No border: the menu sits at the box's corner.
    ASSERT_EQ (menuPtr->getPosition(), juce::Point<int>());
    // The menu's corner in host coordinates, used for clicks and pixel sampling.
    const auto menuTopLeft = host.getLocalPoint (menuPtr, juce::Point<int>());

    // Hovers the copy row, then runs the fade to its end on the manual clock.
    window.moveMouse (itemCentre (menuTopLeft, copy));
    clock.advance (BarButton::hoverDurationMs + 10);
    QelUiTicker::getInstance().tickClients();

    const auto shot = GuiTest::saveSnapshot (host, "StateMenuInCallout", 2.0f);
    // The snapshot is at scale 2, so coordinates are doubled. Each row is sampled 12 pixels in
    // from the right and 4 below its top; for copy that is ((x + 148) * 2, (y + 36) * 2).
    const auto pixel = [&] (int item) { return shot.getPixelAt ((menuTopLeft.x + menuWidth - 12) * 2, (menuTopLeft.y + item * 32 + 4) * 2); };
    EXPECT_TRUE (GuiTest::coloursMatch (pixel (first), ThemeColours::charcoal)) << pixel (first).toDisplayString (true);
    // Only the hovered row shows midGrey; the rest stay charcoal.
    EXPECT_TRUE (GuiTest::coloursMatch (pixel (copy), ThemeColours::midGrey)) << "hovered: " << pixel (copy).toDisplayString (true);
    EXPECT_TRUE (GuiTest::coloursMatch (pixel (paste), ThemeColours::charcoal)) << pixel (paste).toDisplayString (true);

    window.click (itemCentre (menuTopLeft, reset));
    // A second click before the asynchronous close must not choose reset again or dismiss twice.
    window.click (itemCentre (menuTopLeft, reset));
    EXPECT_TRUE (GuiTest::pumpUntil ([&] { return box == nullptr; }));
    EXPECT_EQ (counts.items[reset], 1);
    EXPECT_EQ (counts.dismissals, 1);

    settle (window);
}

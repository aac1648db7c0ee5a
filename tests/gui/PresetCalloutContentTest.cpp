#include "GuiTestSupport.h"
#include "toolkit/CalloutLookAndFeel.h"
#include "toolkit/ThemeColours.h"
#include "toolkit/dialog/PresetCalloutContent.h"

#include <functional>
#include <memory>
#include <set>

namespace
{
    using QelDialog::PresetCalloutContent;
    using QelDialog::PresetRow;
    using Kind = QelDialog::PresetRowKind;

    constexpr int calloutWidth = 366;
    constexpr int rowHeight = PresetCalloutContent::rowHeight;

    PresetRow folder (const juce::String& key, const juce::String& label) { return { Kind::folderHeader, key, label, false, false }; }
    PresetRow preset (const juce::String& name, bool current = false) { return { Kind::preset, name, name.fromLastOccurrenceOf ("/", false, false), current, name.startsWithIgnoreCase ("Factory/") }; }

    void addActions (juce::Array<PresetRow>& rows)
    {
        rows.add ({ Kind::separator, {}, {}, false, false });
        rows.add ({ Kind::saveAction, {}, {}, false, false });
        rows.add ({ Kind::deleteAction, {}, {}, false, false });
    }

    // A folder per name with its presets ("<folder>/Preset <n>"), then the separator and the two actions.
    juce::Array<PresetRow> library (const juce::StringArray& folders, int presetsPerFolder, const juce::String& current = {})
    {
        juce::Array<PresetRow> rows;

        for (const auto& name : folders)
        {
            rows.add (folder (name, name.toUpperCase()));

            for (int i = 0; i < presetsPerFolder; ++i)
            {
                const auto key = name + "/Preset " + juce::String (i);
                rows.add (preset (key, key == current));
            }
        }

        addActions (rows);
        return rows;
    }

    juce::StringArray labelsOf (const PresetCalloutContent& content)
    {
        juce::StringArray labels;

        for (const auto& row : content.getVisibleRows())
            labels.add (row.kind == Kind::separator ? "-" : row.kind == Kind::saveAction ? "save" : row.kind == Kind::deleteAction ? "delete" : row.label);

        return labels;
    }

    int viewTopRow (PresetCalloutContent& content)
    {
        return content.getListBox().getViewport()->getViewPositionY() / rowHeight;
    }

    struct Results
    {
        juce::StringArray chosen;
        int saves = 0, deletes = 0, dismissals = 0;
    };

    class Host final : public juce::Component
    {
    public:
        Host() { setSize (640, 560); }
        void paint (juce::Graphics& g) override { g.fillAll (ThemeColours::darkGrey); }
    };

    class PresetCallouts : public GuiTestCase
    {
    protected:
        void TearDown() override
        {
            closeCallout();
            GuiTestCase::TearDown();
        }

        std::unique_ptr<PresetCalloutContent> makeContent (juce::Array<PresetRow> rows, bool canDelete,
                                                           PresetCalloutContent::OpenStateMap* states)
        {
            return std::make_unique<PresetCalloutContent> (std::move (rows),
                                                           [this] (const juce::String& name) { results.chosen.add (name); },
                                                           [this] { ++results.saves; }, [this] { ++results.deletes; },
                                                           canDelete, states, [this] { ++results.dismissals; });
        }

        // Opens the content the way the editor does: a call-out at a fixed corner, no arrow, no box drawn.
        PresetCalloutContent& openCallout (juce::Array<PresetRow> rows, bool canDelete = true,
                                           PresetCalloutContent::OpenStateMap* states = nullptr)
        {
            auto content = makeContent (std::move (rows), canDelete, states);
            const int height = content->getHeight();
            content->setSize (calloutWidth, height);
            auto* contentPtr = content.get();

            box = &juce::CallOutBox::launchAsynchronously (std::move (content), { corner.x, corner.y, calloutWidth, 1 }, &host);
            box->setArrowSize (0.0f);
            box->setLookAndFeel (&calloutLaf);
            contentPtr->setCalloutWidth (calloutWidth);
            box->setSize (calloutWidth, height);
            box->setTopLeftPosition (corner);
            contentPtr->setCalloutPosition (corner);
            GuiTest::pump (20);
            return *contentPtr;
        }

        void closeCallout()
        {
            if (box != nullptr)
            {
                box->dismiss();
                EXPECT_TRUE (GuiTest::pumpUntil ([this] { return box == nullptr; }));
            }
        }

        // The middle of a visible row, in the window's coordinates.
        juce::Point<int> rowCentre (PresetCalloutContent& content, int row)
        {
            auto& list = content.getListBox();
            return host.getLocalPoint (&list, juce::Point<int> (list.getWidth() / 2, row * rowHeight + rowHeight / 2
                                                                                     - list.getViewport()->getViewPositionY()));
        }

        TransparentCalloutLaf_Global calloutLaf;
        Host host;
        juce::Component::SafePointer<juce::CallOutBox> box;
        Results results;
        const juce::Point<int> corner { 20, 30 };
    };

    // Counts the rows painted, for the scrolling checks.
    class CountingContent final : public PresetCalloutContent
    {
    public:
        using PresetCalloutContent::PresetCalloutContent;

        void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override
        {
            painted.insert (row);
            ++paints;
            PresetCalloutContent::paintListBoxItem (row, g, width, height, selected);
        }

        std::set<int> painted;
        int paints = 0;
    };
}

//==============================================================================
TEST_F (PresetCallouts, HeightFollowsTheVisibleRowsUpToFourteen)
{
    struct Case { int presets; int height; bool scrolls; };
    const Case cases[] { { -1, 8, false }, { 0, 92, false }, { 11, 400, false }, { 17, 400, true } };

    for (const auto& c : cases)
    {
        // -1: no rows at all; otherwise one folder with the presets, then the separator and the two actions.
        auto rows = c.presets < 0 ? juce::Array<PresetRow>() : library ({}, 0);

        if (c.presets > 0)
            rows = library ({ "Factory" }, c.presets - 1);

        auto content = makeContent (rows, true, nullptr);
        content->setCalloutWidth (calloutWidth);
        content->updateCalloutSize();

        EXPECT_EQ (content->getHeight(), c.height) << content->getNumRows() << " rows";
        EXPECT_EQ (content->getWidth(), calloutWidth);
        auto* viewport = content->getListBox().getViewport();
        EXPECT_EQ (viewport->canScrollVertically(), c.scrolls) << content->getNumRows() << " rows";
    }
}

TEST_F (PresetCallouts, FoldersOpenAndCloseAndTheCallersMapRemembersThem)
{
    // A preset above every folder belongs to none; a folder without a key goes by its caption.
    juce::Array<PresetRow> rows;
    rows.add (preset ("Loose"));
    rows.add (folder ("Factory", "FACTORY"));
    rows.add (preset ("Factory/Default", true));
    rows.add (preset ("Factory/Warm"));
    rows.add (folder ({}, "DRUMS"));
    rows.add (preset ("Drums/Kick"));
    rows.add (folder ("User Presets", "USER PRESETS"));
    rows.add (preset ("User/Mine"));
    addActions (rows);

    PresetCalloutContent::OpenStateMap states { { "Factory", false } };
    GuiTest::TestWindow window (host);

    {
        auto& content = openCallout (rows, true, &states);
        EXPECT_EQ (labelsOf (content), juce::StringArray ({ "Loose", "FACTORY", "DRUMS", "Kick", "USER PRESETS", "Mine", "-", "save", "delete" }));
        EXPECT_EQ (states, (PresetCalloutContent::OpenStateMap { { "Factory", false }, { "DRUMS", true }, { "User Presets", true } }));
        EXPECT_EQ (content.getListBox().getNumSelectedRows(), 0) << "the current preset is in a closed folder";
        EXPECT_EQ (viewTopRow (content), 0);

        window.click (rowCentre (content, 2)); // DRUMS
        GuiTest::pump (20);
        EXPECT_FALSE (states.at ("DRUMS"));
        EXPECT_EQ (labelsOf (content), juce::StringArray ({ "Loose", "FACTORY", "DRUMS", "USER PRESETS", "Mine", "-", "save", "delete" }));

        window.click (rowCentre (content, 1)); // FACTORY
        GuiTest::pump (20);
        EXPECT_TRUE (states.at ("Factory"));
        EXPECT_EQ (labelsOf (content), juce::StringArray ({ "Loose", "FACTORY", "Default", "Warm", "DRUMS", "USER PRESETS", "Mine", "-", "save", "delete" }));
        EXPECT_EQ (content.getListBox().getNumSelectedRows(), 0) << "a header click leaves no row selected";
        EXPECT_TRUE (results.chosen.isEmpty());
        EXPECT_EQ (results.dismissals, 0);
        closeCallout();
    }

    // The next opening shows what the map remembers; the current preset is visible and selected again.
    auto& again = openCallout (rows, true, &states);
    EXPECT_EQ (labelsOf (again), juce::StringArray ({ "Loose", "FACTORY", "Default", "Warm", "DRUMS", "USER PRESETS", "Mine", "-", "save", "delete" }));
    EXPECT_EQ (again.getListBox().getSelectedRow(), 2);
    closeCallout(); // while the window shows: the box hands its focus back to the host
    window.leave();
}

TEST_F (PresetCallouts, TheFirstLayoutShowsTheCurrentPresetAsTheSecondRow)
{
    struct Case { int rows; int current; int topRow; };
    // 27 presets in one folder and the three action rows make 31 visible rows; -1: no current preset.
    const Case cases[] { { 27, 4, 4 }, { 27, 0, 0 }, { 27, -1, 0 }, { 27, 26, 17 }, { 10, 8, 0 } };

    for (const auto& c : cases)
    {
        const auto current = "Factory/Preset " + juce::String (c.current);
        auto content = makeContent (library ({ "Factory" }, c.rows, current), true, nullptr);
        const int currentRow = c.current + 1; // below the folder header
        content->setSize (calloutWidth, content->getHeight());

        EXPECT_EQ (viewTopRow (*content), c.topRow) << "current at visible row " << currentRow;
        EXPECT_EQ (content->getListBox().getSelectedRow(), c.current >= 0 ? currentRow : -1);
    }
}

TEST_F (PresetCallouts, RowClicksDeliverTheirResultOnceEvenWhenDoubleClicked)
{
    struct Case { const char* what; int row; bool canDelete; juce::StringArray chosen; int saves, deletes, dismissals; };
    // Visible rows: FACTORY, Preset 0, Preset 1, separator, save, delete.
    const Case cases[] {
        { "preset", 2, true, { "Factory/Preset 1" }, 0, 0, 1 },
        { "save", 4, true, {}, 1, 0, 1 },
        { "delete", 5, true, {}, 0, 1, 1 },
        { "disabled delete", 5, false, {}, 0, 0, 1 },
    };

    GuiTest::TestWindow window (host);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        results = {};
        auto& content = openCallout (library ({ "Factory" }, 2, "Factory/Preset 0"), c.canDelete);

        // Nothing closes the call-out here, so the second click reaches the row as it might in a race.
        window.click (rowCentre (content, c.row));
        window.click (rowCentre (content, c.row));
        GuiTest::pump (20);

        EXPECT_EQ (results.chosen, c.chosen);
        EXPECT_EQ (results.saves, c.saves);
        EXPECT_EQ (results.deletes, c.deletes);
        EXPECT_EQ (results.dismissals, c.dismissals);
        closeCallout();
    }

    // The header and the separator deliver nothing and leave no row selected.
    for (const int row : { 0, 3 })
    {
        results = {};
        auto& content = openCallout (library ({ "Factory" }, 2, "Factory/Preset 0"));
        window.click (rowCentre (content, row));
        GuiTest::pump (20);

        EXPECT_EQ (content.getListBox().getNumSelectedRows(), 0) << "row " << row;
        EXPECT_TRUE (results.chosen.isEmpty());
        EXPECT_EQ (results.saves + results.deletes + results.dismissals, 0) << "row " << row;
        closeCallout();
    }

    window.leave();
}

TEST_F (PresetCallouts, ACallbackMayDeleteTheContent)
{
    // The chosen-callback deletes the content (its list and the row being clicked with it), then reads its
    // own captures: safe only when the content calls through a copy and skips the dismissal.
    std::unique_ptr<PresetCalloutContent> content;
    auto reached = std::make_shared<juce::String>();
    int dismissals = 0;

    content = std::make_unique<PresetCalloutContent> (library ({ "Factory" }, 2),
                                                      [&content, reached] (const juce::String& name)
                                                      {
                                                          content.reset();
                                                          *reached = name;
                                                      },
                                                      [] {}, [] {}, true, nullptr, [&dismissals] { ++dismissals; });
    content->setBounds (corner.x, corner.y, calloutWidth, content->getHeight());
    host.addAndMakeVisible (*content);
    GuiTest::TestWindow window (host);

    window.click (host.getLocalPoint (&content->getListBox(), juce::Point<int> (100, rowHeight + rowHeight / 2)));
    GuiTest::pump (20);

    EXPECT_EQ (content, nullptr);
    EXPECT_EQ (*reached, "Factory/Preset 0");
    EXPECT_EQ (dismissals, 0);
    window.leave();
}

TEST_F (PresetCallouts, TheCallOutKeepsItsCornerWhenAFolderToggles)
{
    // The factory presets and an empty user folder: 20 rows, 400 px and scrolling; 5 rows with FACTORY closed.
    juce::Array<PresetRow> rows;
    rows.add (folder ("Factory", "FACTORY"));

    for (int i = 0; i < 15; ++i)
        rows.add (preset ("Factory/Preset " + juce::String (i), i == 12));

    rows.add (folder ("User Presets", "USER PRESETS"));
    addActions (rows);

    PresetCalloutContent::OpenStateMap states;
    GuiTest::TestWindow window (host);
    auto& content = openCallout (rows, false, &states);
    ASSERT_EQ (box->getBounds(), juce::Rectangle<int> (corner.x, corner.y, calloutWidth, 400));
    EXPECT_EQ (viewTopRow (content), 6) << "the current preset's row minus one, as far as the list scrolls";

    // The header of FACTORY is scrolled away: bring it back into view, then close it.
    content.getListBox().getViewport()->setViewPosition (0, 0);
    window.click (rowCentre (content, 0));
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (corner.x, corner.y, calloutWidth, 5 * rowHeight + 8));
    GuiTest::pump (20); // the deferred correction
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (corner.x, corner.y, calloutWidth, 148));
    EXPECT_EQ (content.getHeight(), 148);

    window.click (rowCentre (content, 0));
    GuiTest::pump (20);
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (corner.x, corner.y, calloutWidth, 400));
    EXPECT_EQ (viewTopRow (content), 0);

    // Closing the folder at the bottom scrolls its header towards the top, as far as the list scrolls.
    content.getListBox().getViewport()->setViewPosition (0, 10000);
    window.click (rowCentre (content, 16));
    GuiTest::pump (20);
    EXPECT_FALSE (states.at ("User Presets"));
    EXPECT_EQ (content.getListBox().getViewport()->getViewPositionY(), 20 * rowHeight - 14 * rowHeight);
    closeCallout(); // while the window shows: the box hands its focus back to the host
    window.leave();
}

TEST_F (PresetCallouts, HoverFollowsTheMouseAndRepaintsOnlyTheRowsConcerned)
{
    auto content = std::make_unique<CountingContent> (library ({ "Factory" }, 6, "Factory/Preset 0"),
                                                      [] (const juce::String&) {}, [] {}, [] {}, false, nullptr, [] {});
    content->setBounds (corner.x, corner.y, calloutWidth, content->getHeight());
    host.addAndMakeVisible (*content);
    GuiTest::TestWindow window (host);
    auto& list = content->getListBox();

    // The window's first paints (and the server's expose after mapping it) may come late on a busy machine:
    // wait for a quiet spell before counting what a hover repaints.
    const auto settle = [&]
    {
        for (int i = 0, quiet = 0; i < 60 && quiet < 4; ++i)
        {
            content->painted.clear();
            GuiTest::pump (50);
            quiet = content->painted.empty() ? quiet + 1 : 0;
        }
        content->painted.clear();
    };

    window.moveMouse (host.getLocalPoint (&list, juce::Point<int> (100, 3 * rowHeight + 5)));
    GuiTest::pump (40);
    EXPECT_EQ (list.getHoveredRow(), 3);

    // A repaint of the whole window from the server (focus or expose) can land in the middle of a move on a
    // busy machine; a move between two rows must repaint just those two at least once in a few tries.
    std::set<int> paintedByMove;

    for (int attempt = 0; attempt < 4 && paintedByMove != std::set<int> { 3, 4 }; ++attempt)
    {
        window.moveMouse (host.getLocalPoint (&list, juce::Point<int> (100, 3 * rowHeight + 5)));
        settle();
        window.moveMouse (host.getLocalPoint (&list, juce::Point<int> (100, 4 * rowHeight + 5)));
        GuiTest::pump (60);
        EXPECT_EQ (list.getHoveredRow(), 4);
        paintedByMove = content->painted;
    }

    EXPECT_EQ (paintedByMove, (std::set<int> { 3, 4 }));

    window.moveMouse ({ 600, 500 });
    GuiTest::pump (40);
    EXPECT_EQ (list.getHoveredRow(), -1) << "leaving the list clears the hover at once";
    window.leave();
}

TEST_F (PresetCallouts, ScrollingALargeLibraryPaintsOnlyTheVisibleRows)
{
    juce::StringArray folders;

    for (int f = 0; f < 30; ++f)
        folders.add ("Folder " + juce::String (f));

    CountingContent content (library (folders, 67, "Folder 20/Preset 3"), [] (const juce::String&) {}, [] {}, [] {},
                             true, nullptr, [] {});
    content.setSize (calloutWidth, content.getHeight());
    ASSERT_EQ (content.getNumRows(), 30 * 68 + 3);

    for (const int top : { 0, 700, 2000 })
    {
        content.getListBox().getViewport()->setViewPosition (0, top * rowHeight);
        content.painted.clear();
        content.paints = 0;
        (void) content.createComponentSnapshot (content.getLocalBounds());

        const int first = content.getListBox().getViewport()->getViewPositionY() / rowHeight;
        EXPECT_LE (content.paints, 15) << "top " << top;
        EXPECT_GE (*content.painted.begin(), first);
        EXPECT_LE (*content.painted.rbegin(), first + 14);
    }
}

TEST_F (PresetCallouts, PictureOfTheCallOut)
{
    // Folders open and closed, the current preset's tick, the separator, the disabled delete and a hover.
    juce::Array<PresetRow> rows;
    rows.add (folder ("Factory", "FACTORY"));
    rows.add (preset ("Factory/Default", true));
    rows.add (preset ("Factory/Warm Tape"));
    rows.add (preset ("Factory/A Very Long Preset Name That Cannot Fit In The Row"));
    rows.add (folder ("Drums", "DRUMS"));
    rows.add (preset ("Drums/Kick"));
    rows.add (folder ("User Presets", "USER PRESETS"));
    rows.add (preset ("User/My Preset"));
    rows.add (preset ("User/Vocal Chain"));
    addActions (rows);

    PresetCalloutContent::OpenStateMap states { { "Drums", false } };
    GuiTest::TestWindow window (host);
    auto& content = openCallout (rows, false, &states);
    auto& list = content.getListBox();
    ASSERT_EQ (content.getNumRows(), 11);

    window.moveMouse (rowCentre (content, 6)); // "My Preset"
    GuiTest::pump (40);
    ASSERT_EQ (list.getHoveredRow(), 6);

    const auto shot = GuiTest::saveSnapshot (host, "PresetCallout", 2.0f);
    const auto pixelInRow = [&] (int row, int x, int y)
    {
        const auto p = host.getLocalPoint (&list, juce::Point<int> (x, row * rowHeight + y));
        return shot.getPixelAt (p.x * 2, p.y * 2);
    };

    const int rightEdge = list.getWidth() - 12;
    EXPECT_TRUE (GuiTest::coloursMatch (pixelInRow (1, rightEdge, 14), ThemeColours::nearBlack)) << "current preset";
    EXPECT_TRUE (GuiTest::coloursMatch (pixelInRow (8, 100, 14), juce::Colours::black)) << "separator";

    // The hover fill (light grey at 0.85) over the panel: close to the grey, and far from a row without it.
    const auto hovered = pixelInRow (6, rightEdge, 14), plain = pixelInRow (7, rightEdge, 14);
    EXPECT_TRUE (GuiTest::coloursMatch (hovered, ThemeColours::lightGrey, 16)) << hovered.toDisplayString (true);
    EXPECT_GT (hovered.getBrightness(), plain.getBrightness() + 0.2f);

    // The disabled delete still shows the hover fill.
    window.moveMouse (rowCentre (content, 10));
    GuiTest::pump (40);
    const auto deleteShot = content.createComponentSnapshot (content.getLocalBounds());
    const auto deletePixel = deleteShot.getPixelAt (4 + rightEdge, 4 + 10 * rowHeight + 14);
    EXPECT_TRUE (GuiTest::coloursMatch (deletePixel, ThemeColours::lightGrey, 16)) << deletePixel.toDisplayString (true);
    closeCallout(); // while the window shows: the box hands its focus back to the host
    window.leave();
}

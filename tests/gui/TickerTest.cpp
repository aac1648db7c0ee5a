#include "GuiTestSupport.h"
#include "toolkit/QelUiTicker.h"

#include <vector>

namespace
{
    // A client that counts its ticks and may act on other clients while it ticks.
    struct CountingClient final : QelUiTicker::Client
    {
        ~CountingClient() override { QelUiTicker::getInstance().removeClient (this); }
        void tick() override
        {
            ++ticks;

            if (onTick)
                onTick();
        }

        int ticks = 0;
        std::function<void()> onTick;
    };

    class Ticker : public GuiTestCase
    {
    protected:
        QelUiTicker& ticker = QelUiTicker::getInstance();
    };
}

TEST_F (Ticker, RunsOnlyWhileItHasClientsAndHoldsEachOnce)
{
    EXPECT_FALSE (ticker.isTicking());

    CountingClient a;
    ticker.addClient (&a);
    ticker.addClient (&a);
    EXPECT_EQ (ticker.getNumClients(), 1);
    EXPECT_TRUE (ticker.isTicking());

    ticker.tickClients();
    EXPECT_EQ (a.ticks, 1);

    // One removal takes it out; removing what is not there changes nothing and leaves the timer stopped.
    ticker.removeClient (&a);
    EXPECT_EQ (ticker.getNumClients(), 0);
    EXPECT_FALSE (ticker.isTicking());
    ticker.removeClient (&a);
    EXPECT_FALSE (ticker.isTicking());
}

TEST_F (Ticker, TicksEverySixteenMillisecondsOnTheMessageLoop)
{
    CountingClient a;
    ticker.addClient (&a);
    EXPECT_TRUE (GuiTest::pumpUntil ([&] { return a.ticks >= 5; }, 2000));
    ticker.removeClient (&a);

    const auto after = a.ticks;
    GuiTest::pump (80);
    EXPECT_EQ (a.ticks, after);
}

TEST_F (Ticker, ClientsAddedOrRemovedDuringAPassFollowTheRules)
{
    CountingClient first, second, third, late;

    // The first removes the second: the second is not ticked in that pass. The third removes itself and
    // adds a late client, which is first ticked in the next pass.
    first.onTick = [&] { ticker.removeClient (&second); };
    third.onTick = [&] { ticker.removeClient (&third); ticker.addClient (&late); };

    for (auto* client : { &first, &second, &third })
        ticker.addClient (client);

    ticker.tickClients();
    EXPECT_EQ (first.ticks, 1);
    EXPECT_EQ (second.ticks, 0);
    EXPECT_EQ (third.ticks, 1);
    EXPECT_EQ (late.ticks, 0);

    ticker.tickClients();
    EXPECT_EQ (third.ticks, 1);
    EXPECT_EQ (late.ticks, 1);

    ticker.removeClient (&first);
    ticker.removeClient (&late);
    EXPECT_FALSE (ticker.isTicking());
}

TEST_F (Ticker, TheLastClientRemovingItselfStopsTheTimer)
{
    CountingClient only;
    only.onTick = [&] { ticker.removeClient (&only); };
    ticker.addClient (&only);
    ticker.tickClients();
    ticker.tickClients();
    EXPECT_EQ (only.ticks, 1);
    EXPECT_FALSE (ticker.isTicking());
}

TEST_F (Ticker, AClientDestroyedByAnotherDuringAPassIsNotTicked)
{
    auto doomed = std::make_unique<CountingClient>();
    CountingClient killer;
    killer.onTick = [&] { doomed.reset(); };

    ticker.addClient (&killer);
    ticker.addClient (doomed.get());
    ticker.tickClients(); // the sanitizer build would catch a tick of freed memory
    EXPECT_EQ (doomed, nullptr);
    ticker.removeClient (&killer);
}

TEST (SmoothStep, EasesFromZeroToOne)
{
    struct Case { float x, expected; };

    for (const auto& c : { Case { 0.0f, 0.0f }, Case { 0.25f, 0.15625f }, Case { 0.5f, 0.5f }, Case { 0.75f, 0.84375f }, Case { 1.0f, 1.0f } })
        EXPECT_FLOAT_EQ (smoothStep (c.x), c.expected) << c.x;
}

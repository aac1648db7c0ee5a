#include "toolkit/QelUiTicker.h"

float smoothStep (float x) noexcept
{
    return (3.0f - 2.0f * x) * x * x;
}

QelUiTicker& QelUiTicker::getInstance()
{
    if (instance == nullptr)
        instance = new QelUiTicker();

    return *instance;
}

QelUiTicker::~QelUiTicker()
{
    stopTimer();
    instance = nullptr;
}

void QelUiTicker::addClient (Client* client)
{
    clients.addIfNotAlreadyThere (client);

    if (! isTimerRunning())
        startTimer (intervalMs);
}

void QelUiTicker::removeClient (Client* client)
{
    clients.removeFirstMatchingValue (client); // the array gives back spare storage as it shrinks

    if (clients.isEmpty())
        stopTimer();
}

void QelUiTicker::tickClients()
{
    // A tick may add or remove clients, itself included: the pass walks a copy, and ticks a client only
    // while it is still registered. One added during the pass is first ticked in the next.
    const auto pass = clients;

    for (auto* client : pass)
        if (client != nullptr && clients.contains (client))
            client->tick();
}

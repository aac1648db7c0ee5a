#pragma once

#include <juce_events/juce_events.h>

// The easing of every hover and colour animation: (3 - 2x) x^2. Callers clamp x to [0, 1].
float smoothStep (float x) noexcept;

// The one animation clock of the interface: a 16 ms timer that ticks every registered client, shared by
// every widget of every open editor in the process. It runs only while it has a client. Message thread only.
// It goes with the framework's other shared objects when the framework shuts down (the last instance of the
// plug-in closing), not at module unload: a timer kept until then would outlive the message system.
class QelUiTicker : private juce::Timer,
                    private juce::DeletedAtShutdown
{
public:
    class Client
    {
    public:
        virtual ~Client() = default;
        virtual void tick() = 0;
    };

    static QelUiTicker& getInstance();

    // Registers the client once (a second add changes nothing) and starts the timer if it is stopped.
    void addClient (Client* client);
    // Unregisters the client if it is there, and stops the timer when none is left.
    void removeClient (Client* client);

    bool isRegistered (const Client* client) const noexcept { return clients.contains (const_cast<Client*> (client)); }
    int getNumClients() const noexcept { return clients.size(); }
    bool isTicking() const noexcept { return isTimerRunning(); }

    // One pass of ticks, as the timer makes it (tests step animations with it).
    void tickClients();

    static constexpr int intervalMs = 16;

private:
    QelUiTicker() = default;
    ~QelUiTicker() override;

    void timerCallback() override { tickClients(); }

    static inline QelUiTicker* instance = nullptr;
    juce::Array<Client*> clients;

    JUCE_DECLARE_NON_COPYABLE (QelUiTicker)
};

#include "plugin/MeterTap.h"

#include "plugin/MeterTapInterface.h"

#include <thread>

DEF_CLASS_IID (IPivraMeterTap)

static_assert (std::atomic<float>::is_always_lock_free && std::atomic<juce::int32>::is_always_lock_free,
               "the tap reads the meters without a lock");

namespace
{
    bool sameInterface (const Steinberg::TUID a, const Steinberg::TUID b) noexcept
    {
        return a != nullptr && Steinberg::FUnknownPrivate::iidEqual (a, b);
    }
}

// The object behind the interface, reference counted as the SDK requires: whoever receives it from
// queryInterface holds one reference and gives it back with release(). Once detached (the processor
// is going) it reads nothing, and detaching waits for a read in progress to leave.
class MeterTap::Reader final : public IPivraMeterTap
{
public:
    explicit Reader (const Sources& meterSources) : sources (meterSources) {}

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID interfaceId, void** object) override
    {
        if (object == nullptr)
            return Steinberg::kInvalidArgument;

        if (sameInterface (interfaceId, Steinberg::FUnknown::iid) || sameInterface (interfaceId, IPivraMeterTap::iid))
        {
            addRef();
            *object = static_cast<IPivraMeterTap*> (this);
            return Steinberg::kResultOk;
        }

        *object = nullptr;
        return Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override
    {
        return references.fetch_add (1) + 1;
    }

    Steinberg::uint32 PLUGIN_API release() override
    {
        const auto left = references.fetch_sub (1) - 1;

        if (left == 0)
            delete this;

        return left;
    }

    Steinberg::tresult PLUGIN_API readMeters (PivraMeterReadings* readings) override
    {
        if (readings == nullptr)
            return Steinberg::kInvalidArgument;

        // Announce the read before looking at the flag: detach() clears the flag before it counts readers,
        // so either this read sees the flag cleared or detach() waits for it.
        readersInside.fetch_add (1);

        if (! attached.load())
        {
            readersInside.fetch_sub (1);
            return Steinberg::kResultFalse;
        }

        PivraMeterReadings copy {};
        copy.meterBlockCounter = sources.meterBlockCounter.load();

        for (size_t i = 0; i < sources.outputPeakDb.size(); ++i)
            copy.outputPeakDb[i] = sources.outputPeakDb[i].load();

        for (size_t i = 0; i < sources.stageGainDb.size(); ++i)
            copy.stageGainDb[i] = sources.stageGainDb[i].load (std::memory_order_relaxed);

        readersInside.fetch_sub (1);
        *readings = copy;
        return Steinberg::kResultOk;
    }

    void detach() noexcept
    {
        attached = false;

        while (readersInside.load() != 0)
            std::this_thread::yield();
    }

private:
    ~Reader() = default;  // only release() deletes

    const Sources sources;
    std::atomic<Steinberg::uint32> references { 1 };
    std::atomic<bool> attached { true };
    std::atomic<int> readersInside { 0 };
};

//==============================================================================
MeterTap::MeterTap (const Sources& sources)
    : reader (new Reader (sources))
{
}

MeterTap::~MeterTap()
{
    reader->detach();
    reader->release();
}

int32_t MeterTap::queryIAudioProcessor (const Steinberg::TUID interfaceId, void** object)
{
    if (object == nullptr)
        return Steinberg::kInvalidArgument;

    *object = nullptr;

    // Only the tap's own id: every other interface of the component is the framework's.
    if (! sameInterface (interfaceId, IPivraMeterTap::iid))
        return Steinberg::kNoInterface;

    reader->addRef();
    *object = static_cast<IPivraMeterTap*> (reader);
    return Steinberg::kResultOk;
}

#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// Deadlines on the framework's 32-bit millisecond counter, which wraps after about 49.7 days.
// A deadline counts as pending only while it lies at most `longestHoldOff` ahead of now, so a deadline
// left over from long ago (or from before a wrap) can never hold anything off for weeks.
namespace HoldOffDeadline
{
    constexpr bool isPending (juce::uint32 now, juce::uint32 deadline, juce::uint32 longestHoldOff) noexcept
    {
        const auto remaining = deadline - now;
        return remaining != 0 && remaining <= longestHoldOff;
    }

    // Raises the bound on how far ahead a deadline may lie to at least duration; it never shrinks.
    inline void widen (std::atomic<juce::uint32>& longestHoldOff, juce::uint32 duration) noexcept
    {
        auto current = longestHoldOff.load();

        while (current < duration && ! longestHoldOff.compare_exchange_weak (current, duration)) {}
    }

    // Raises the deadline to now + duration (duration <= longestHoldOff), never shortening a pending one.
    // Published with release order, so that a reader that sees it also sees the widened bound it needs.
    inline void extend (std::atomic<juce::uint32>& deadline, juce::uint32 now, juce::uint32 duration,
                        juce::uint32 longestHoldOff) noexcept
    {
        const auto wanted = now + duration;
        auto current = deadline.load (std::memory_order_relaxed);

        for (;;)
        {
            if (isPending (now, current, longestHoldOff) && current - now >= duration)
                return;

            if (deadline.compare_exchange_weak (current, wanted, std::memory_order_release, std::memory_order_relaxed))
                return;
        }
    }
}

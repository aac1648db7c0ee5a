/*
 * Renders blurred rounded-rectangle shadows and keeps them in one process-wide store keyed by
 * size, corner radius in hundredths, blur radius and colour. getCachedShadowImage normalises the
 * key and asks the store, which renders on a miss, counts hits and misses, and then evicts least
 * recently used images while their byte total exceeds the budget. Every store method holds the
 * same mutex, and the ShadowCache functions only forward to the store's singleton.
 */
#include "toolkit/ShadowCache.h"

#include "toolkit/StackBlur.h"

#include <map>
#include <mutex>

namespace
{
    size_t bytesOf (const juce::Image& image) noexcept
    {
        // Counts 4 bytes per pixel of the padded image: 152 by 102 pixels is 62,016 bytes.
        return static_cast<size_t> (image.getWidth()) * static_cast<size_t> (image.getHeight()) * 4;
    }

    // One store for every editor in the process. Painting happens on the message thread, but the lock
    // keeps the store sound should a renderer paint from a thread of its own. It goes with the framework
    // (as the framework's own image cache does), so no image outlives it.
    class ShadowStore final : private juce::DeletedAtShutdown
    {
    public:
        // Resets the singleton pointer, so a later getInstance builds a fresh store instead of
        // returning the deleted one.
        ~ShadowStore() override { clearSingletonInstance(); }

        juce::Image get (const ShadowKey& key, float cornerRadius)
        {
            const std::lock_guard<std::mutex> lock (mutex);

            if (const auto found = entries.find (key); found != entries.end())
            {
                ++stats.hits;
                // A hit takes a new stamp from the counter, so it becomes the most recently used
                // entry.
                found->second.lastUse = ++useCount;
                return found->second.image;
            }

            ++stats.misses;
            // Stored as black at the colour's alpha: the shadow as it shows, so painting it is a plain blit.
            const auto shown = juce::Colours::black.withAlpha (juce::Colour (key.argb).getAlpha());
            // The key keeps the full colour, so colours of equal alpha get separate entries
            // holding identical pixels.
            auto image = renderShadowImage (key.width, key.height, cornerRadius, shown, key.blurRadius);
            // The radius as given renders the image, and that image is then shared by every radius
            // rounding to the same hundredth: 4.001 and 4.004 both map to key 400.
            entries[key] = { image, ++useCount };
            stats.bytes += bytesOf (image);
            // Eviction runs after the new entry is counted and spares that entry, so the image
            // returned is still stored.
            evictDownToBudget (key);
            stats.images = static_cast<int> (entries.size());
            return image;
        }

        ShadowCache::Stats getStats()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return stats;
        }

        void setByteBudget (size_t bytes)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            budget = bytes;
            // Shrinking the budget evicts at once, least recently used first, always leaving at
            // least one image.
            evictDownToBudget ({});
            stats.images = static_cast<int> (entries.size());
        }

        size_t getByteBudget()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return budget;
        }

        void clear()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            entries.clear();
            stats = {};
        }

        JUCE_DECLARE_SINGLETON_INLINE (ShadowStore, false)

    private:
        struct Entry
        {
            juce::Image image;
            juce::uint64 lastUse = 0;
        };

        // Least recently used first; the image just asked for always stays, even alone above the budget.
        void evictDownToBudget (const ShadowKey& keep)
        {
            // Each eviction scans every entry for the smallest stamp, and the loop ends once the
            // total is within budget or a single entry is left.
            while (stats.bytes > budget && entries.size() > 1)
            {
                auto oldest = entries.end();

                for (auto it = entries.begin(); it != entries.end(); ++it)
                    if (! (it->first == keep) && (oldest == entries.end() || it->second.lastUse < oldest->second.lastUse))
                        oldest = it;

                if (oldest == entries.end())
                    break;

                stats.bytes -= bytesOf (oldest->second.image);
                entries.erase (oldest);
            }
        }

        std::mutex mutex;
        std::map<ShadowKey, Entry> entries;
        ShadowCache::Stats stats;
        size_t budget = ShadowCache::defaultByteBudget;
        juce::uint64 useCount = 0;
    };
}

juce::Image renderShadowImage (int width, int height, float cornerRadius, juce::Colour colour, int blurRadius)
{
    width = juce::jmax (1, width);
    height = juce::jmax (1, height);
    const auto pad = shadowPaddingFor (blurRadius);

    // Created cleared to transparent, so only the shape carries colour before the blur.
    juce::Image image (juce::Image::ARGB, width + 2 * pad, height + 2 * pad, true, juce::NativeImageType());

    {
        juce::Graphics g (image);
        g.setColour (colour);
        g.fillRoundedRectangle (juce::Rectangle<int> (pad, pad, width, height).toFloat(), cornerRadius);
    }

    // A blur radius of zero or less skips the blur, and 1 is raised to 2.
    if (image.isValid() && blurRadius > 0)
        StackBlur::blurImage (image, juce::jlimit (2, StackBlur::maxRadius, blurRadius));

    return image;
}

juce::Image getCachedShadowImage (int width, int height, float cornerRadius, juce::Colour colour, int blurRadius)
{
    // For example, width 0 becomes 1, radius 4.5 becomes 450 and blur 0 becomes 2, so calls that
    // differ only in these ways share one entry.
    const ShadowKey key { juce::jmax (width, 1), juce::jmax (height, 1), juce::roundToInt (cornerRadius * 100.0f),
                          juce::jmax (blurRadius, 2), colour.getARGB() };

    return ShadowStore::getInstance()->get (key, cornerRadius);
}

namespace ShadowCache
{
Stats getStats()                  { return ShadowStore::getInstance()->getStats(); }
void setByteBudget (size_t bytes) { ShadowStore::getInstance()->setByteBudget (bytes); }
size_t getByteBudget()            { return ShadowStore::getInstance()->getByteBudget(); }
void clear()                      { ShadowStore::getInstance()->clear(); }
}

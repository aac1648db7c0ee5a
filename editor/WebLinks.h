#pragma once

#include <string_view>

// The two addresses the info panel opens, and how the editor opens them. The addresses are fixed at compile
// time; nothing the user or a preset supplies ever reaches the browser.
namespace PivraLinks
{
    inline constexpr const char* manualUrl = "https://kobrix.audio/pivra/manual/";
    inline constexpr const char* websiteUrl = "https://kobrix.audio/";

    // An https address of plain URL characters only: no spaces, quotes, percent escapes or shell metacharacters.
    constexpr bool isSafeLinkAddress (std::string_view address) noexcept
    {
        constexpr std::string_view scheme = "https://";

        if (address.size() <= scheme.size() || address.substr (0, scheme.size()) != scheme)
            return false;

        for (const auto c : address)
        {
            const auto plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                               || c == '-' || c == '.' || c == '_' || c == '~' || c == '/' || c == ':';

            if (! plain)
                return false;
        }

        return true;
    }

    static_assert (isSafeLinkAddress (manualUrl));
    static_assert (isSafeLinkAddress (websiteUrl));

    // Hands a safe address to the platform's default browser and returns true; anything else is dropped
    // (false). The browser's answer is not waited for.
    bool openInDefaultBrowser (const char* address);

    // The last step, which reaches the platform: tests put a recorder in its place to see what would be
    // launched, so no browser starts (nullptr puts the platform's back). Message thread only.
    using PlatformLaunch = void (*) (const char* address);
    void setPlatformLaunch (PlatformLaunch launch) noexcept;
}

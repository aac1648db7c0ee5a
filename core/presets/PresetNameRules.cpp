/*
 * Turns a typed preset name into a clean file name. It trims the name, drops one trailing
 * extension, turns control and path characters into spaces and collapses runs of spaces. It then
 * strips trailing dots, rejects empty, dot-only and Windows device names, and cuts what is left to
 * maximumLength. typedNameForCleanName undoes the extension drop for clean names that end in it.
 */
#include "presets/PresetNameRules.h"

namespace
{
    bool isReservedCharacter (juce::juce_wchar c) noexcept
    {
        return c < 32 || c == 127 || juce::String ("\"*/:<>?\\|").containsChar (c);
    }

    bool endsWithExtension (const juce::String& s)
    {
        return s.endsWithIgnoreCase (PresetNameRules::extension);
    }

    juce::String stripTrailingDots (juce::String s)
    {
        // Trims and drops a dot in turn until neither is left: "Kick . ." becomes "Kick . ", then
        // "Kick ." and finally "Kick".
        for (;;)
        {
            s = s.trimEnd();

            if (! s.endsWithChar ('.'))
                return s;

            s = s.dropLastCharacters (1);
        }
    }

    bool isEmptyOrDots (const juce::String& s)
    {
        return s.isEmpty() || s == "." || s == "..";
    }

    bool hasReservedStem (const juce::String& s)
    {
        // The stem is the upper-cased text before the first dot, or the whole name when there is
        // none, so "con.txt" counts as reserved.
        return isReservedPresetName (s.toUpperCase().upToFirstOccurrenceOf (".", false, false));
    }
}

bool isReservedPresetName (const juce::String& u)
{
    if (u == "CON" || u == "PRN" || u == "AUX" || u == "NUL")
        return true;

    // Only COM1 to COM9 and LPT1 to LPT9 are reserved: "COM0" and "COM10" pass.
    return (u.startsWith ("COM") || u.startsWith ("LPT")) && u.length() == 4
        && u[3] >= '1' && u[3] <= '9';
}

juce::String typedNameForCleanName (const juce::String& cleanName)
{
    return endsWithExtension (cleanName) ? cleanName + PresetNameRules::extension : cleanName;
}

bool sanitisePresetName (const juce::String& rawName, juce::String& cleanName, juce::String& message)
{
    cleanName.clear();
    message.clear();

    auto n = rawName.trim();

    if (n.isEmpty())
    {
        message = "Preset name cannot be empty.";
        return false;
    }

    // One extension only: "Kick.qel.qel" names the preset "Kick.qel".
    if (endsWithExtension (n))
        n = n.dropLastCharacters (4).trimEnd();

    juce::String s;
    s.preallocateBytes (n.getNumBytesAsUTF8());

    for (auto p = n.getCharPointer(); ! p.isEmpty(); ++p)
        s += isReservedCharacter (*p) ? juce::juce_wchar (' ') : *p;

    // Runs shrink pass by pass: "a / b" becomes "a   b", then "a  b", then "a b".
    while (s.contains ("  "))
        s = s.replace ("  ", " ");

    s = stripTrailingDots (s.trim()).trim();

    const auto invalid = [&message]
    {
        message = "Invalid preset name.";
        return false;
    };

    if (isEmptyOrDots (s) || hasReservedStem (s))
        return invalid();

    if (s.length() > PresetNameRules::maximumLength)
    {
        s = stripTrailingDots (s.substring (0, PresetNameRules::maximumLength).trimEnd()).trim();

        if (isEmptyOrDots (s))
            return invalid();
    }

    // Checked again because cutting can expose a stem. "CON . . . x" with enough dot pairs has the
    // stem "CON " at first, but once cut and stripped it becomes "CON".
    if (hasReservedStem (s))
        return invalid();

    cleanName = s;
    return true;
}

#pragma once

// What deleting a preset file came to; only `deleted` removed anything.
enum class PresetDeleteResult
{
    deleted,
    refusedFactory,  // inside the factory folder, which the installer owns
    outsideRoot,     // an empty path, or a file (or the real file behind a link) outside the preset root
    notPresetFile,   // a folder, a file without the ".qel" extension, or not a regular file
    notFound,
    failed           // the file system refused, or the file is still there afterwards
};

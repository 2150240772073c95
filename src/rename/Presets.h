// Presets: the patterns and options of a run kept under a name, to be used again on any folder
// (tavrix-cli --save-preset NAME, --preset NAME FOLDER; the window's preset box).
//
// Each preset is one text file, $XDG_CONFIG_HOME/tavrix/presets/NAME.preset (~/.config/... when
// XDG_CONFIG_HOME is not set), that a person can read and edit (docs/presets.md):
//
//     tavrix-preset 1
//     old IMG*.JPG
//     new {$1}.jpg
//     old IMG_*
//     new holiday_{$1}
//     subfolders yes
//     extended yes
//
// A preset is input: it is read back strictly, and an unknown key, a key given twice, a bad
// value or a missing pattern refuses it whole, with the line named; nothing is renamed then.
// The folders are private ones, trusted as the journal's are (platform/StateFiles.h).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "RunOptions.h"
#include "platform/Problem.h"

namespace tavrix {

// Whether Name can name a preset: not empty, at most 200 bytes, no "/", no control character,
// not "." or "..".
bool IsPresetName(std::string_view Name);

// The preset's text for the patterns and options of Run (its folder and dry run are no part of
// it).
std::string PresetText(const TRunOptions& Run);
// Reads Text into Run (patterns and options; Folder and DryRun are left as they are). Empty, or
// what is wrong: "line 4: an unknown key 'colour'".
std::string ReadPresetText(std::string_view Text, TRunOptions& Run);

// The folder that holds the presets (may not exist yet); empty when it cannot be told.
std::string PresetFolder();

// Saves Run under Name, replacing a preset of that name.
TProblem SavePreset(const std::string& Name, const TRunOptions& Run);
// Reads the preset Name into Run (see ReadPresetText). ENOENT when there is none.
TProblem LoadPreset(const std::string& Name, TRunOptions& Run);
TProblem DeletePreset(const std::string& Name);

struct TPresetListing {
    struct TEntry {
        std::string Name;
        TRunOptions Run;
    };
    std::vector<TEntry> Presets;  // by name
    // Presets that could not be read: name and what is wrong.
    std::vector<std::pair<std::string, std::string>> Refused;
};
// Every preset; a missing folder is no preset at all.
TProblem ListPresets(TPresetListing& Listing);

}  // namespace tavrix

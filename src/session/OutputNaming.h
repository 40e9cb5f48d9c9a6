// Output paths: the output folder plus the source's name, "_(new)" and a suffix, never the name
// of a file that exists.
#pragma once

#include "common/MessageBoxes.h"

#include <functional>
#include <optional>
#include <string>

namespace kestrel {

// In the given folder: base + "_(new)" + suffix, else "_(new_1)", "_(new_2)" ... The source
// name may be a path or a caption; only its last component without its extension counts. A
// name is free when no file has it and, when given, `taken` says it is not planned already.
std::string MakeOutputNameIn(const std::string& folder, const std::string& sourceName,
                             const std::string& suffix,
                             const std::function<bool(const std::string&)>& taken = {});

// True when MakeOutputNameIn had to shorten the source's name for the output's (and its partial
// file's) name to fit in one file name of 255 bytes.
bool IsShortenedOutputName(const std::string& sourceName, const std::string& output);

// MakeOutputNameIn, and the name's partial file (kPartialOutputSuffix) created at once, so that
// another conversion choosing a name in the same folder at the same moment never picks it. The
// engine writes the output there and gives it the name when it is closed.
std::string ClaimOutputNameIn(const std::string& folder, const std::string& sourceName,
                              const std::string& suffix,
                              const std::function<bool(const std::string&)>& taken = {});

// For a name the user chose (a --name template's text): stem + suffix itself when free, else
// stem + "_(new_1)" + suffix and so on; the stem is taken whole, dots included. Claimed as
// ClaimOutputNameIn does.
std::string ClaimNamedOutputIn(const std::string& folder, const std::string& stem,
                               const std::string& suffix,
                               const std::function<bool(const std::string&)>& taken = {});

// The name an output would get if no file were on disk: the first candidate (of the default rule,
// or of a chosen stem when `chosenStem`) that `taken` does not refuse.
std::string PlannedOutputName(const std::string& folder, const std::string& sourceName,
                              const std::string& suffix, bool chosenStem,
                              const std::function<bool(const std::string&)>& taken = {});

// A hidden name beside `target` to write its replacement to, claimed; renamed over the target
// once complete, so a failed conversion leaves the old file as it was.
std::string ClaimReplacementName(const std::string& target);

// The fields a --name template may hold: {label} the disc's volume label, {title} the title's
// number and {chapter} the first chapter's, both with two digits.
struct TNameFields {
    std::string Label;
    int Title = 0;
    int Chapter = 0;
};

// Why a template cannot be expanded (an unknown field, a lone brace, a '/'), or nothing.
std::optional<std::string> NameTemplateProblem(const std::string& nameTemplate);

// The template with its fields filled in; a '/' in a field becomes '_'. The template must have
// passed NameTemplateProblem.
std::string ExpandNameTemplate(const std::string& nameTemplate, const TNameFields& fields);

// Removes the claim of a name whose output was never opened (its empty partial file).
void ReleaseOutputClaim(const std::string& name);

// The folder of a settings key ("OutPutDir", "SnapOutPutDir"), made when missing. A folder that
// cannot be made is replaced, after a message, by the default folder (made and written back).
std::string ResolveOutputFolder(const std::string& settingsFile, const char* key,
                                IMessageBoxes& messages);

// In the folder "OutPutDir" of the settings file. A folder that does not exist and cannot be
// made is replaced, after a message, by the default folder (made and written back).
std::string MakeOutputName(const std::string& settingsFile, const std::string& sourceName,
                           const std::string& suffix, IMessageBoxes& messages);

// What a "Brows" button does with the folder the user chose for a settings key ("OutPutDir",
// "SnapOutPutDir"): "/" is refused with a message; a folder the user cannot write to becomes the
// default folder after a message. The key is written at once. Returns the folder to show, or
// nothing when the choice changes nothing (cancelled, the shown folder, or refused).
std::optional<std::string> StoreChosenFolder(const std::string& settingsFile, const char* key,
                                             const std::string& chosen, const std::string& shown,
                                             IMessageBoxes& messages);

} // namespace kestrel

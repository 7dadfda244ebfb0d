#pragma once
// A BIDS file name taken apart: its entities (key-value pairs such as sub-01, in the order the name
// holds them), its suffix (bold, mask, events, ...) and its extension (.nii.gz, .tsv, ...), and put
// together again. Discovery and the derivative outputs share this one reading of the names.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace host::bids {

struct BidsName {
    std::vector<std::pair<std::string, std::string>> entities;  // key, label
    std::string suffix;
    std::string extension;  // with its leading dot; may be empty

    // The label of an entity; none when the name lacks it.
    std::optional<std::string> get(const std::string& key) const;
    // The name without `keys`.
    BidsName without(const std::vector<std::string>& keys) const;
    // The name with the entity set: its label replaced where present, otherwise appended.
    BidsName with(const std::string& key, const std::string& label) const;
    // "sub-01_task-x_run-1": the entities alone.
    std::string prefix() const;
    // "sub-01_task-x_run-1_bold.nii.gz".
    std::string fileName() const;
};

// Reads "key-label_key-label_suffix.ext"; none for a name that does not have this form (a key or
// label that is not alphanumeric, no suffix, a repeated key).
std::optional<BidsName> parseBidsName(const std::string& fileName);

// The entity key for a long name as BIDS tools and filter files spell it ("subject" -> "sub",
// "session" -> "ses", "acquisition" -> "acq", ...); a short key is returned as it is; none for a
// name that is no entity.
std::optional<std::string> entityKey(const std::string& name);

// A participant label as given on a command line: "01" or "sub-01" both give "01".
std::string participantLabel(const std::string& given);

}  // namespace host::bids

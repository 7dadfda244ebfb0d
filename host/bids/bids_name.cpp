/*
 * Splits BIDS file names into ordered entities, suffix and extension, and rebuilds them in the
 * same entity order, so a parsed and rebuilt name reads the same. without and with each return a
 * changed copy and leave the original alone. parseBidsName relies on get to refuse a key seen
 * twice. entityKey maps the long entity names of filter files to the short keys that names hold.
 */
#include "host/bids/bids_name.h"

#include <algorithm>
#include <array>

namespace host::bids {
namespace {

bool isAlphanumeric(const std::string& text) {
    // Only ASCII letters and digits pass, and an empty string fails, which rejects empty keys,
    // labels and suffixes.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

// The extension starts at the first dot: BIDS extensions are ".nii.gz", ".tsv", ".json", ...
std::pair<std::string, std::string> splitExtension(const std::string& fileName) {
    // Splitting at the first dot gives "sub-01_bold.nii.gz" the stem "sub-01_bold" and the
    // extension ".nii.gz"; a dot inside a label would end the stem there.
    const std::size_t dot = fileName.find('.');
    if (dot == std::string::npos) return {fileName, ""};
    return {fileName.substr(0, dot), fileName.substr(dot)};
}

struct EntityName {
    const char* longName;
    const char* key;
};

// The entities of functional files, with the long names pybids and filter files use.
constexpr std::array<EntityName, 14> kEntities = {{{"subject", "sub"},
                                                   {"session", "ses"},
                                                   {"task", "task"},
                                                   {"acquisition", "acq"},
                                                   {"ceagent", "ce"},
                                                   {"reconstruction", "rec"},
                                                   {"direction", "dir"},
                                                   {"run", "run"},
                                                   {"echo", "echo"},
                                                   {"part", "part"},
                                                   {"space", "space"},
                                                   {"resolution", "res"},
                                                   {"density", "den"},
                                                   {"description", "desc"}}};

}  // namespace

std::optional<std::string> BidsName::get(const std::string& key) const {
    for (const auto& [name, label] : entities) {
        // Returns the first entity with the key; parsed names never repeat a key.
        if (name == key) return label;
    }
    return std::nullopt;
}

BidsName BidsName::without(const std::vector<std::string>& keys) const {
    BidsName result = *this;
    std::erase_if(result.entities, [&](const auto& entity) {
        return std::find(keys.begin(), keys.end(), entity.first) != keys.end();
    });
    return result;
}

BidsName BidsName::with(const std::string& key, const std::string& label) const {
    BidsName result = *this;
    for (auto& entity : result.entities) {
        if (entity.first == key) {
            entity.second = label;
            return result;
        }
    }
    // A new entity goes last: adding stat to "sub-01_desc-x" gives "sub-01_desc-x_stat-F".
    result.entities.emplace_back(key, label);
    return result;
}

std::string BidsName::prefix() const {
    std::string text;
    for (const auto& [key, label] : entities) {
        if (!text.empty()) text += '_';
        text += key + "-" + label;
    }
    return text;
}

std::string BidsName::fileName() const {
    const std::string start = prefix();
    // With no entities the file name is just suffix and extension, with no leading underscore.
    return (start.empty() ? "" : start + "_") + suffix + extension;
}

std::optional<BidsName> parseBidsName(const std::string& fileName) {
    const auto [stem, extension] = splitExtension(fileName);
    BidsName name;
    name.extension = extension;
    std::size_t start = 0;
    // For "sub-01_task-rest_bold" the loop takes sub-01 and task-rest as entities and stops at
    // "bold", the part after the last underscore, which becomes the suffix.
    while (true) {
        const std::size_t underscore = stem.find('_', start);
        // When no underscore is left, underscore - start is huge, so substr takes the rest of the
        // stem.
        const std::string part = stem.substr(start, underscore - start);
        if (underscore == std::string::npos) {
            if (!isAlphanumeric(part)) return std::nullopt;
            name.suffix = part;
            return name;
        }
        // The first dash splits key from label: "run-1-2" gives the label "1-2", which is not
        // alphanumeric and rejects the whole name.
        const std::size_t dash = part.find('-');
        if (dash == std::string::npos) return std::nullopt;
        const std::string key = part.substr(0, dash);
        const std::string label = part.substr(dash + 1);
        if (!isAlphanumeric(key) || !isAlphanumeric(label) || name.get(key)) return std::nullopt;
        name.entities.emplace_back(key, label);
        start = underscore + 1;
    }
}

std::optional<std::string> entityKey(const std::string& name) {
    for (const EntityName& entity : kEntities) {
        if (name == entity.longName || name == entity.key) return std::string(entity.key);
    }
    return std::nullopt;
}

std::string participantLabel(const std::string& given) {
    // Only one leading "sub-" is removed: "sub-sub-01" gives "sub-01".
    return given.rfind("sub-", 0) == 0 ? given.substr(4) : given;
}

}  // namespace host::bids

#pragma once
// The entity filters of a --bids-filter-file, read as the preprocessing reads them: a JSON object
// whose "bold" entry maps entity names (long as "session" or short as "ses") to what the run must
// have. A string or number is the label (numbers as integers for run and echo, so 1 matches
// "01"), a list any of its members, null that the entity is absent, "*" that it is present. The
// keys "datatype", "suffix" and "extension" are checked against functional BOLD NIfTI files.
// The other queries ("t1w", "fmap", ...) concern other files and are left out.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/bids/bids_name.h"

namespace host::bids {

// A filter file that cannot be used; the text names the file, the key and the value.
class FilterError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class BidsFilter {
  public:
    // Reads the file. Throws FilterError when it cannot be read, is no JSON object, or its "bold"
    // query holds an unknown key or a value that is not a string, integer, null or list of them.
    static BidsFilter read(const std::filesystem::path& path);
    // The same from text; `source` names it in messages.
    static BidsFilter parse(const std::string& text, const std::string& source);

    // Whether the run named `name` (its description entity aside) passes every condition.
    bool accepts(const BidsName& name) const;

  private:
    struct Condition {
        std::string key;
        bool absent = false;              // null
        std::vector<std::string> labels;  // any of these; empty with !absent: present
    };
    std::vector<Condition> conditions_;
};

}  // namespace host::bids

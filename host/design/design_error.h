#pragma once
// What goes wrong while a design is built from a run's files: a file that cannot be read, a value,
// column or row that is not what the design needs, a model expression that names nothing known.
// The text names the file (and where it applies the column and line) and says what was expected.

#include <stdexcept>

namespace host::design {

class DesignError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace host::design

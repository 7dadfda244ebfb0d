#pragma once
// The version of quorvis, as --version prints it and derivative datasets record it.

namespace host {

inline constexpr const char* kQuorvisVersion = "1.0";

}  // namespace host

#pragma once

namespace orvel {

// The program's version, as the build names it (CMake's project version).
inline constexpr char ProgramVersion[] = ORVEL_VERSION;

} // namespace orvel

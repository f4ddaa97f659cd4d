#pragma once

namespace fl {

// The commit the game was built from ("commit 0123456789ab", "… with local changes"), for the
// recordings' headers.
const char* gameVersion();

} // namespace fl

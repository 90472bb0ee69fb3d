#pragma once

namespace tuvo {

// Ends the process with `status` once the application object is gone and everything is saved:
// at once when a paste is still being read (its result would be dropped, and its thread must
// not outlive the statics it reads), else the ordinary way.
[[noreturn]] void endProcess(int status);

}  // namespace tuvo

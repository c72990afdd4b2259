// The per-user folder of a test process: a scratch folder of its own, set
// as VANTOREL_DATA_HOME before anything runs and removed when the process
// ends, so that no test reads or writes the folder of the user who runs it.
// A test that wants another folder sets its own over it (ScopedEnv restores
// this one).
#pragma once

#include "testutil.h"

#include <cstdlib>

namespace vqtest {

class ProcessHome {
public:
    ProcessHome() { ::setenv("VANTOREL_DATA_HOME", dir_.Path().c_str(), 1); }
    const std::string& Path() const { return path_; }

private:
    TempDir dir_;
    std::string path_ = dir_.Path();
};

}  // namespace vqtest

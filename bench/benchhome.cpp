// Linked into every benchmark: the per-user folder is a scratch folder of
// the process from before the first run to its end, so that no benchmark
// writes the folder of the user who runs it. A benchmark that needs its own
// folder sets it over this one.
#include "testhome.h"

namespace {
const vqtest::ProcessHome home;
}

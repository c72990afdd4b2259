// Linked into every fuzz target and replay program: the per-user folder is a
// scratch folder of the process from before the first input to its end.
#include "testhome.h"

namespace {
const vqtest::ProcessHome home;
}

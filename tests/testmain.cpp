// The main of every GoogleTest program: a per-user folder of the process's
// own before any test runs.
#include "testhome.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    const vqtest::ProcessHome home;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

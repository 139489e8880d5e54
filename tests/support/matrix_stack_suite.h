// A test suite whose tests project figures: the matrix stack and the fraction tables made once
// for the suite, on top of any fixture.
#pragma once

#include "gen/fraction.h"
#include "quaternion/matrix_stack.h"

template <class Fixture>
class MatrixStackSuite : public Fixture {
protected:
    static void SetUpTestSuite() {
        um_initialize();
        fr_fraction_math_init_e();
    }
    static void TearDownTestSuite() { um_cleanup(); }
};

/*
 * Creates the shared kernel state on first call and returns that same object thereafter.
 */
#include "kernel_state.h"

namespace toolkit {

KernelState& kernel_state() {
    static KernelState state;
    return state;
}

}  // namespace toolkit

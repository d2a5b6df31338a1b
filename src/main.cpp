// Lunar sweep: lighting and Earth visibility of a patch of the lunar surface over 2025.
#include "result_files.h"
#include "sweep.h"

int main() {
    ResultArrays results = make_sweep_results();
    sweep(results);
    return write_result_files(results);
}

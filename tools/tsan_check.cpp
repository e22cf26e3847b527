// A check of the ThreadSanitizer job itself: built with the same runtime,
// OpenMP library, Archer tool and suppressions as the job. Without an
// argument the parallel region is race-free (each index written by one
// thread, read by the master after the join) and must run clean; with an
// argument the threads also add to one shared double without
// synchronisation, a race that must be reported.
#include <cstdio>
#include <vector>

int main(int argc, char**) {
    const bool race = argc > 1;
    std::vector<double> out(4096, 0.0);
    double shared = 0.0;
#pragma omp parallel for
    for (int i = 0; i < 4096; ++i) {
        out[i] = 2.0 * i;
        if (race) shared += out[i];
    }
    double sum = 0.0;
    for (const double v : out) sum += v;
    std::printf("%g %g\n", sum, shared);
    return 0;
}

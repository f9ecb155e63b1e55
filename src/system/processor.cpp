/*
 * Asks the processor about AVX2 once and keeps the answer.
 */
#include "system/processor.h"

namespace talvor {

bool processor_has_avx2() {
#if TALVOR_X86_64
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

}  // namespace talvor

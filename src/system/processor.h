// What the program knows of the processor, in one place: which vector instructions the
// build may use, the one probe of the processor it runs on, and the macro its passes
// are inlined with. Code asks these, never the compiler's own names for processors.
//
// - TALVOR_X86_64: SSE2, which every x86-64 processor has, and AVX2 where
//   processor_has_avx2() says the processor has it (chosen at run time).
// - TALVOR_ARM64: NEON, which every 64-bit ARM processor has: no choice at run time.
// - Neither, on other processors or built with TALVOR_SIMD=portable (TALVOR_PORTABLE):
//   the plain C++ passes only.
#pragma once

#if defined(__x86_64__) && !defined(TALVOR_PORTABLE)
#define TALVOR_X86_64 1
#elif defined(__aarch64__) && !defined(TALVOR_PORTABLE)
#define TALVOR_ARM64 1
#endif

// Inlined whatever the optimiser would choose. The GNU form: clang takes it after a
// target attribute too.
#define TALVOR_INLINE __attribute__((always_inline)) inline

namespace talvor {

// Whether the processor this runs on has AVX2, asked of it once (processor.cpp); false
// where the build has no AVX2 pass.
bool processor_has_avx2();

}  // namespace talvor

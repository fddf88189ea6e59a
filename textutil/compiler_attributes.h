// What the byte scanners ask of the compiler, in one place: forced inlining, code built for a
// wider instruction set than the rest of the program, and the test of the running processor.
// GCC and Clang get the attributes; any other compiler (MSVC among them) gets plain inline
// code and the portable scanners, which is slower but the same in every result.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define LEXPAK_ALWAYS_INLINE inline __attribute__((always_inline))
#define LEXPAK_NEVER_INLINE __attribute__((noinline))
#elif defined(_MSC_VER)
#define LEXPAK_ALWAYS_INLINE __forceinline
#define LEXPAK_NEVER_INLINE __declspec(noinline)
#else
#define LEXPAK_ALWAYS_INLINE inline
#define LEXPAK_NEVER_INLINE
#endif

// SSE2 belongs to every x86-64 processor, so its scanners need no test at run time. The
// intrinsics are used only through GCC and Clang, whose <immintrin.h> the build is sure of.
// LEXPAK_PORTABLE_SCANS builds the program as it runs on other machines.
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__) && defined(__SSE2__) && \
    !defined(LEXPAK_PORTABLE_SCANS)
#define LEXPAK_HAVE_SSE2 1
#else
#define LEXPAK_HAVE_SSE2 0
#endif

// AVX2 code is built beside the rest with a target attribute and entered only after the
// processor has said it has AVX2, so the program still runs on an x86-64 without it.
#if LEXPAK_HAVE_SSE2
#define LEXPAK_HAVE_AVX2 1
#define LEXPAK_TARGET_AVX2 __attribute__((target("avx2")))
#else
#define LEXPAK_HAVE_AVX2 0
#define LEXPAK_TARGET_AVX2
#endif

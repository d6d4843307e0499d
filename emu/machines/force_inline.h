// PW_FORCE_INLINE: the per-cycle functions of the machines are inlined into their run loops
// even though the 6502 core makes them large (a call per cycle costs about half the speed).
#pragma once

// A sanitizer build (PW_SANITIZE) instruments every inlined copy, which makes
// the forced inlining cost minutes per file to compile: there it is left to the compiler.
#if defined(PW_NO_FORCE_INLINE)
#define PW_FORCE_INLINE inline
#elif defined(_MSC_VER)
#define PW_FORCE_INLINE __forceinline
#elif defined(__GNUC__) || defined(__clang__)
#define PW_FORCE_INLINE inline __attribute__((always_inline))
#else
#define PW_FORCE_INLINE inline
#endif

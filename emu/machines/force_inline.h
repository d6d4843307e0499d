// PW_FORCE_INLINE: the per-cycle functions of the machines are inlined into their run loops
// even though the 6502 core makes them large (a call per cycle costs about half the speed).
#pragma once

#if defined(_MSC_VER)
#define PW_FORCE_INLINE __forceinline
#elif defined(__GNUC__) || defined(__clang__)
#define PW_FORCE_INLINE inline __attribute__((always_inline))
#else
#define PW_FORCE_INLINE inline
#endif

// What the processor the program runs on offers beyond the build's baseline, asked once.
#pragma once

namespace kestrel {

// True where AVX2 instructions may run: loops built for it are chosen at run time.
inline bool HaveAvx2() {
#if defined(__x86_64__)
    static const bool present = __builtin_cpu_supports("avx2") != 0;
    return present;
#else
    return false;
#endif
}

} // namespace kestrel

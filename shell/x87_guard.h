// The x87 control word for one call into the engine.
//
// mingw-w64's pow and sin are x87 code written for the setting its own
// programs start with (64-bit precision, round to nearest). Windows hosts run
// the x87 unit at 53-bit precision, and there pow is off by up to tens of units
// in the last place, so a block would depend on the host that runs it. The
// guard loads the known word and gives the host its own back when it goes.
// Elsewhere the maths library does not depend on the x87 setting, and the
// guard is empty.
#pragma once

#if defined(_WIN32) && (defined(__i386__) || defined(__x86_64__))

class X87ControlGuard {
public:
    // All exceptions masked, 64-bit precision, round to nearest (what fninit loads).
    static constexpr unsigned short kKnownControlWord = 0x037F;

    X87ControlGuard()
    {
        const unsigned short known = kKnownControlWord;
        __asm__ volatile("fnstcw %0" : "=m"(hostWord) : : "memory");
        __asm__ volatile("fldcw %0" : : "m"(known) : "memory");
    }
    ~X87ControlGuard() { __asm__ volatile("fldcw %0" : : "m"(hostWord) : "memory"); }
    X87ControlGuard(const X87ControlGuard&) = delete;
    X87ControlGuard& operator=(const X87ControlGuard&) = delete;

private:
    unsigned short hostWord;
};

#else

class X87ControlGuard {
public:
    X87ControlGuard() {}  // user-provided: a guard is a used variable, and compiles to nothing
    ~X87ControlGuard() {}
    X87ControlGuard(const X87ControlGuard&) = delete;
    X87ControlGuard& operator=(const X87ControlGuard&) = delete;
};

#endif

// The x87 unit's setting for one call into the engine.
//
// mingw-w64's pow is x87 code, and its results depend on the x87 precision:
// at the 53-bit precision Windows hosts run at, over half of them differ from
// those at the 64-bit precision mingw's own programs start with, by up to tens
// of units in the last place. So that a block comes out the same whatever host
// runs it, the guard loads a known control word for the call and gives the host
// its own x87 environment back (control word and exception flags) when it goes.
// Elsewhere the maths library does not depend on the x87 setting, and the
// guard is empty.
#pragma once

#if defined(_WIN32) && (defined(__i386__) || defined(__x86_64__))

class X87ControlGuard {
public:
    // 64-bit precision, round to nearest, all exceptions masked (what fninit loads).
    static constexpr unsigned short kKnownControlWord = 0x037F;

    X87ControlGuard()
    {
        const unsigned short known = kKnownControlWord;
        __asm__ volatile("fnstenv %0" : "=m"(host) : : "memory");
        __asm__ volatile("fldcw %0" : : "m"(known) : "memory");
    }
    ~X87ControlGuard() { __asm__ volatile("fldenv %0" : : "m"(host) : "memory"); }
    X87ControlGuard(const X87ControlGuard&) = delete;
    X87ControlGuard& operator=(const X87ControlGuard&) = delete;

private:
    struct Environment {
        unsigned short words[14];  // control, status and tag words, last instruction and operand
    };
    Environment host;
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

// SPDX-License-Identifier: MIT
// Basic types of the platform layer: 32-bit handles and integers, pointer-sized message
// parameters, and the packing helpers the logic uses to build and take apart parameters.
#pragma once

#include <cstdint>

using ULONG = std::uint32_t;
using LONG = std::int32_t;
using LONGLONG = std::int64_t;
using USHORT = std::uint16_t;
using SHORT = std::int16_t;
using UCHAR = unsigned char;
using CHAR = char;
using BOOL = std::uint32_t;
using APIRET = std::uint32_t;
using PSZ = char *;
using PCSZ = const char *;
using PCH = char *;
using PCHAR = char *;
using PVOID = void *;
using PULONG = ULONG *;
using PLONG = LONG *;
using PLONGLONG = LONGLONG *;

using LHANDLE = std::uint32_t;
using HWND = LHANDLE;
using HAB = LHANDLE;
using HMQ = LHANDLE;
using HMODULE = LHANDLE;
using HFILE = LHANDLE;
using PID = std::uint32_t;
using TID = std::uint32_t;
using PHWND = HWND *;
using PHFILE = HFILE *;
using PPID = PID *;
using PTID = TID *;

using IPT = std::int32_t; // byte offset in the text control

using MPARAM = void *;
using MRESULT = void *;
using PFNWP = MRESULT (*)(HWND, ULONG, MPARAM, MPARAM);

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
constexpr LHANDLE NULLHANDLE = 0;

inline MPARAM MPVOID() { return nullptr; }
// Only the address travels, so the object must live until the receiver has used it. The cast drops
// const, which the receiver cannot see: it must not write to an object that was const.
inline MPARAM MPFROMP(const void *p) { return const_cast<void *>(p); }
inline MPARAM MPFROMHWND(HWND h) { return reinterpret_cast<MPARAM>(static_cast<std::uintptr_t>(h)); }
// Goes through intptr_t so that the sign is kept in a pointer-sized parameter: -1 sets every bit,
// and LONGFROMMP gives -1 again.
inline MPARAM MPFROMLONG(long l) { return reinterpret_cast<MPARAM>(static_cast<std::intptr_t>(l)); }
// Keeps the low 16 bits only: 0x12345 arrives as 0x2345.
inline MPARAM MPFROMSHORT(unsigned s)
{
    return reinterpret_cast<MPARAM>(static_cast<std::uintptr_t>(static_cast<USHORT>(s)));
}
// Each half is cut to 16 bits before they are joined, so an oversized low value cannot spill into
// the high one. MPFROM2SHORT(3, 5) gives 0x00050003, from which SHORT1FROMMP takes 3 and
// SHORT2FROMMP takes 5.
inline MPARAM MPFROM2SHORT(unsigned low, unsigned high)
{
    return reinterpret_cast<MPARAM>(static_cast<std::uintptr_t>(static_cast<ULONG>(static_cast<USHORT>(low)) |
                                                                (static_cast<ULONG>(static_cast<USHORT>(high)) << 16)));
}
inline PVOID PVOIDFROMMP(MPARAM mp) { return mp; }
inline HWND HWNDFROMMP(MPARAM mp) { return static_cast<HWND>(reinterpret_cast<std::uintptr_t>(mp)); }
// Takes the low 32 bits; where long has 64 bits, a larger value put in by MPFROMLONG is cut here.
inline LONG LONGFROMMP(MPARAM mp) { return static_cast<LONG>(reinterpret_cast<std::intptr_t>(mp)); }
inline ULONG ULONGFROMMP(MPARAM mp) { return static_cast<ULONG>(reinterpret_cast<std::uintptr_t>(mp)); }
// The halves come back unsigned: a packed -1 reads as 65535 unless the caller casts it to SHORT.
inline USHORT SHORT1FROMMP(MPARAM mp) { return static_cast<USHORT>(ULONGFROMMP(mp) & 0xFFFF); }
inline USHORT SHORT2FROMMP(MPARAM mp) { return static_cast<USHORT>(ULONGFROMMP(mp) >> 16); }

// The result helpers mirror the parameter helpers above, with the same sign and truncation rules.
inline MRESULT MRFROMLONG(long l) { return reinterpret_cast<MRESULT>(static_cast<std::intptr_t>(l)); }
inline MRESULT MRFROMP(const void *p) { return const_cast<void *>(p); }
inline LONG LONGFROMMR(MRESULT mr) { return static_cast<LONG>(reinterpret_cast<std::intptr_t>(mr)); }
inline ULONG ULONGFROMMR(MRESULT mr) { return static_cast<ULONG>(reinterpret_cast<std::uintptr_t>(mr)); }
inline USHORT SHORT1FROMMR(MRESULT mr) { return static_cast<USHORT>(ULONGFROMMR(mr) & 0xFFFF); }
inline USHORT SHORT2FROMMR(MRESULT mr) { return static_cast<USHORT>(ULONGFROMMR(mr) >> 16); }
// MRESULT and MPARAM are both void pointers, so the parameter packing serves for results
// unchanged.
inline MRESULT MRFROM2SHORT(unsigned low, unsigned high) { return MPFROM2SHORT(low, high); }

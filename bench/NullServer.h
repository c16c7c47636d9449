#pragma once
// Windows only: the do-nothing automation server of the benchmarks (bench_null_server.exe), what a call
// across processes costs when the server does no work at all. Every object answers GetIDsOfNames and
// Invoke at once with S_OK. A call to Level, GetSector or GetSurface, whose answer the conversation goes
// on with, gets a new object, as from the editor; every other call answers nothing. So a bare replay of
// the tool's calls (bench/Replay.h) makes against it the same calls, gets as many objects and releases
// them, and only the editor's work is missing. The server ends when its last object is released.

#include "comserver/ProgIdTakeover.h"
#include "platform/com.h"

namespace bench {

inline constexpr const char* kNullServerProgId = "VorlaneBench.NullServer";
// {D9DF00F8-CEC8-42C6-A9D0-1A996E27D377}
inline constexpr CLSID kNullServerClassId = {
    0xd9df00f8, 0xcec8, 0x42c6, {0xa9, 0xd0, 0x1a, 0x99, 0x6e, 0x27, 0xd3, 0x77}};
inline const comserver::ServerClass kNullServerClass{kNullServerProgId, kNullServerClassId,
                                                     "Vorlane benchmark: an automation server that does nothing"};

}  // namespace bench

# vorlane_settings: the compiler and linker settings of our own code. Every library and program of ours
# links it (PRIVATE), and nothing else does: GoogleTest, built from source in the cross build, gets none of
# our warnings, definitions or link options.
#
# The sanitizers and the fuzzer's coverage live here as well, not as directory-wide options: they need to
# instrument the code under test, which is all ours, and to be linked into every program of ours, which
# links this. Nothing else has to carry them: GoogleTest is the distribution's prebuilt library in the
# native builds (which alone use them), and ASan, UBSan and libFuzzer all work beside code built without
# them.
add_library(vorlane_settings INTERFACE)

option(VORLANE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(VORLANE_SANITIZE)
  if(MSVC)
    message(FATAL_ERROR "VORLANE_SANITIZE needs GCC or Clang: MSVC has no UndefinedBehaviorSanitizer")
  endif()
  target_compile_options(
    vorlane_settings INTERFACE -fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                               -fno-sanitize-recover=undefined,float-cast-overflow)
  target_link_options(vorlane_settings INTERFACE -fsanitize=address,undefined,float-cast-overflow)
endif()

# Coverage-guided fuzzing with clang's libFuzzer: every library is instrumented for coverage, and the
# targets of tests/fuzz link the fuzzer's driver.
option(VORLANE_FUZZ "Build the libFuzzer targets of tests/fuzz (clang only)" OFF)
if(VORLANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR WIN32)
    message(FATAL_ERROR "VORLANE_FUZZ needs clang on Linux, whose libFuzzer the targets link "
                        "(the fuzz preset sets it up), not ${CMAKE_CXX_COMPILER_ID}")
  endif()
  target_compile_options(vorlane_settings INTERFACE -fsanitize=fuzzer-no-link)
endif()

if(WIN32)
  target_compile_definitions(vorlane_settings INTERFACE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                                                        _WIN32_WINNT=0x0A00)
endif()

# The programs must run on a bare Windows: no compiler run-time DLLs beside them.
if(MINGW)
  target_link_options(vorlane_settings INTERFACE -static -static-libgcc -static-libstdc++)
elseif(MSVC AND NOT DEFINED CMAKE_MSVC_RUNTIME_LIBRARY)
  # A default for every target, GoogleTest's too: objects built against different run-times do not link.
  set(CMAKE_MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
endif()

if(MSVC)
  target_compile_options(vorlane_settings INTERFACE "$<$<COMPILE_LANGUAGE:C,CXX>:/W4;/utf-8>")
else()
  target_compile_options(vorlane_settings INTERFACE "$<$<COMPILE_LANGUAGE:C,CXX>:-Wall;-Wextra>")
  # GCC 12 warns of overlapping copies inside std::string's operator+ when it inlines it at -O2, a known
  # false alarm of that release that buries real warnings in the Windows builds' logs.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(vorlane_settings INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict>)
  endif()
endif()

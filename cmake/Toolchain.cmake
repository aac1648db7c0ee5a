set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

# No fast-math anywhere: the limiter's safety relies on std::isfinite.
add_compile_options(-fno-fast-math)

if(PIVRA_SANITIZER STREQUAL "thread")
    add_compile_options(-fsanitize=thread -g -O1 -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(PIVRA_SANITIZER STREQUAL "fuzzer")
    add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined
                        -g -O1 -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
elseif(NOT PIVRA_SANITIZER STREQUAL "")
    message(FATAL_ERROR "PIVRA_SANITIZER must be empty, thread or fuzzer")
endif()

# Warnings for the project's own code; JUCE keeps its own settings.
add_library(pivra_warnings INTERFACE)
target_compile_options(pivra_warnings INTERFACE -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion
                       -Wnon-virtual-dtor -Woverloaded-virtual -Wfloat-conversion)

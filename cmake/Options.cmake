option(PIVRA_BUILD_TESTS "Build the unit and integration tests" ON)
option(PIVRA_BUILD_BENCHMARKS "Build the benchmarks" ON)
option(PIVRA_BUILD_TOOLS "Build the asset tools (image generator)" OFF)

# Sanitizer builds live in their own build folders: "thread" for the concurrency test,
# "fuzzer" for the libFuzzer targets (with address and undefined-behaviour checks).
set(PIVRA_SANITIZER "" CACHE STRING "Sanitizer build: empty, thread or fuzzer")
set_property(CACHE PIVRA_SANITIZER PROPERTY STRINGS "" thread fuzzer)

set(PIVRA_CACHE_DIR "$ENV{HOME}/.cache/pivra" CACHE PATH "Where scripts/install-dependencies.sh keeps JUCE and the VST3 validator")
if(DEFINED ENV{PIVRA_CACHE_DIR})
    set(PIVRA_CACHE_DIR "$ENV{PIVRA_CACHE_DIR}" CACHE PATH "" FORCE)
endif()

# JUCE 8.0.6 as unpacked from Debian's source package by scripts/install-dependencies.sh.
set(PIVRA_JUCE_DIR "${PIVRA_CACHE_DIR}/juce-8.0.6+ds" CACHE PATH "The JUCE source tree")

if(NOT EXISTS "${PIVRA_JUCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "JUCE not found in ${PIVRA_JUCE_DIR}: run scripts/install-dependencies.sh")
endif()

add_subdirectory("${PIVRA_JUCE_DIR}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)

# The plug-in: one shared-code target (the project's code and the JUCE modules, compiled once) that the
# VST3 module, the tests and the benchmarks all link.
juce_add_plugin(Pivra
    COMPANY_NAME "Kobrix"
    COMPANY_WEBSITE "https://kobrix.audio"
    COMPANY_EMAIL "support@kobrix.audio"
    PRODUCT_NAME "Pivra"
    VERSION 1.3.1
    PLUGIN_MANUFACTURER_CODE KBRX
    PLUGIN_CODE PIVR
    FORMATS VST3
    VST3_CATEGORIES Fx Dynamics
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    COPY_PLUGIN_AFTER_BUILD FALSE
    VST3_AUTO_MANIFEST FALSE)

# The framework's manifest helper loads the module and creates a processor, which installs the factory
# presets into the home it sees: it runs with a home inside the build folder, never the user's.
_juce_add_vst3_manifest_helper_target()
get_target_property(PIVRA_VST3_PRODUCT Pivra_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
set(PIVRA_MANIFEST_HOME "${CMAKE_BINARY_DIR}/vst3-manifest-home")
add_dependencies(Pivra_VST3 juce_vst3_helper)
add_custom_command(TARGET Pivra_VST3 POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory "${PIVRA_VST3_PRODUCT}/Contents/Resources" "${PIVRA_MANIFEST_HOME}/.config"
    COMMAND ${CMAKE_COMMAND} -E env "HOME=${PIVRA_MANIFEST_HOME}" "XDG_CONFIG_HOME=${PIVRA_MANIFEST_HOME}/.config"
            "$<TARGET_FILE:juce_vst3_helper>" -create -version "${PROJECT_VERSION}" -path "${PIVRA_VST3_PRODUCT}"
            -output "${PIVRA_VST3_PRODUCT}/Contents/Resources/moduleinfo.json"
    VERBATIM)

file(GLOB_RECURSE PIVRA_SOURCES CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/core/*.cpp"
    "${PROJECT_SOURCE_DIR}/toolkit/*.cpp"
    "${PROJECT_SOURCE_DIR}/editor/*.cpp")

target_sources(Pivra PRIVATE ${PIVRA_SOURCES})
# The core is included by paths below core/ ("plugin/PluginProcessor.h"), the GUI by paths from the top
# ("toolkit/QelUiTicker.h").
target_include_directories(Pivra PUBLIC "${PROJECT_SOURCE_DIR}/core" "${PROJECT_SOURCE_DIR}")

target_compile_definitions(Pivra PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    # The plug-in reads no audio files: no codec libraries for the framework's audio formats to pull in.
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    # Tests pump the message loop to receive change messages; the plug-in itself never runs a modal loop.
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    # The integration tests host the built module through the same compiled framework.
    JUCE_PLUGINHOST_VST3=1
    # The sanitizer build logs the framework's assertions, and the GUI tests fail on them; nothing from
    # that build ships.
    $<$<STREQUAL:${PIVRA_SANITIZER},fuzzer>:JUCE_LOG_ASSERTIONS=1>)

target_link_libraries(Pivra
    PRIVATE
        pivra_resources
        pivra_warnings
        juce::juce_audio_processors
        juce::juce_audio_utils
        juce::juce_dsp
    PUBLIC
        juce::juce_recommended_config_flags)

# Tests and benchmarks link the shared code as it is: they see the framework's headers and
# module definitions through this interface, without compiling the modules again.
add_library(pivra_shared INTERFACE)
target_link_libraries(pivra_shared INTERFACE Pivra pivra_resources)
target_include_directories(pivra_shared INTERFACE $<TARGET_PROPERTY:Pivra,INCLUDE_DIRECTORIES>)

set(PIVRA_VST3_BUNDLE "${CMAKE_BINARY_DIR}/Pivra_artefacts/$<CONFIG>/VST3/Pivra.vst3")

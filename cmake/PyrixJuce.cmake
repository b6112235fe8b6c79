# JUCE from Debian's juce-modules-source, compiled once into one static
# library that every JUCE-side target links. Debian's JUCE uses the system's
# codec, image, font and HTTP libraries, so they are linked here. VST3
# hosting is on (the plug-in's host test loads the built bundle through
# JUCE's own hosting code); the plug-in's VST3 wrapper then takes the VST3
# SDK's implementation from here and compiles only its headers.
find_package(JUCE CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(PYRIX_JUCE_SYSTEM_LIBS REQUIRED IMPORTED_TARGET
  flac vorbis vorbisfile vorbisenc ogg libpng libjpeg fontconfig freetype2 libcurl)

add_library(pyrix_juce_modules STATIC)
target_link_libraries(pyrix_juce_modules
  PRIVATE
    juce::juce_core juce::juce_events juce::juce_cryptography juce::juce_data_structures
    juce::juce_audio_basics juce::juce_audio_formats juce::juce_audio_processors
    juce::juce_audio_devices juce::juce_audio_utils juce::juce_dsp
    juce::juce_graphics juce::juce_gui_basics juce::juce_gui_extra
  PUBLIC
    PkgConfig::PYRIX_JUCE_SYSTEM_LIBS)
# A plug-in target (JUCE_IS_PLUGIN) sets JUCE_STANDALONE_APPLICATION itself,
# from its formats; every other consumer gets 0, as the modules are built.
target_compile_definitions(pyrix_juce_modules
  PRIVATE
    JUCE_STANDALONE_APPLICATION=0
  PUBLIC
    JUCE_WEB_BROWSER=0 JUCE_USE_CURL=1 JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_MODAL_LOOPS_PERMITTED=0 JUCE_PLUGINHOST_VST3=1
  INTERFACE
    $<FILTER:$<TARGET_PROPERTY:pyrix_juce_modules,COMPILE_DEFINITIONS>,EXCLUDE,^JUCE_STANDALONE_APPLICATION=>
    $<$<NOT:$<BOOL:$<TARGET_PROPERTY:JUCE_IS_PLUGIN>>>:JUCE_STANDALONE_APPLICATION=0>)
target_include_directories(pyrix_juce_modules
  INTERFACE $<TARGET_PROPERTY:pyrix_juce_modules,INCLUDE_DIRECTORIES>)
# JUCE's own sources are not ours to warn about.
target_compile_options(pyrix_juce_modules PRIVATE -w)

# The standalone program's audio devices on Linux: ALSA and JACK. JUCE loads
# libjack at run time (a missing library or server only removes the JACK
# device type), so the build needs only its headers (libjack-jackd2-dev).
# Only the device module's source depends on these, so they are set on it
# alone and the other JUCE sources stay as they are built everywhere.
set_source_files_properties("${JUCE_MODULES_DIR}/juce_audio_devices/juce_audio_devices.cpp"
  TARGET_DIRECTORY pyrix_juce_modules
  PROPERTIES COMPILE_DEFINITIONS "JUCE_ALSA=1;JUCE_JACK=1;JUCE_JACK_CLIENT_NAME=\"VDK Sonavel - Corvane\"")

#!/usr/bin/env bash
# Runs every test: the sources' format (scripts/format.sh --check), the unit
# tests of build/, its install as a user without
# root (tests/install/), the JUCE-free tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), and each fuzz
# target for a bounded number of inputs (build-fuzz/, when clang is present);
# the application core's chain tests and the MIDI bindings window under
# ThreadSanitizer (build-tsan/).
#
# Every stage runs, also after one has failed, so that one failure hides no
# other; a summary of all stages ends the run, and the script fails when any
# stage failed.
set -uo pipefail
cd "$(dirname "$0")/.."
JOBS="${JOBS:-$(nproc)}"

stage_names=()
stage_results=()

# stage NAME FUNCTION: runs the function (with -e, in a subshell, so that its
# first failing command ends that stage only) and records how it went.
stage() {
  local name="$1"
  shift
  echo "==== stage: $name"
  local start=$SECONDS
  (set -e; "$@")
  local status=$?
  local took=$((SECONDS - start))
  stage_names+=("$name")
  if [ "$status" -eq 0 ]; then
    stage_results+=("passed (${took} s)")
  else
    stage_results+=("FAILED (exit $status, ${took} s)")
  fi
  echo "==== stage: $name: ${stage_results[-1]}"
}

# The C and C++ sources as .clang-format lays them out: the files that
# differ are listed (scripts/format.sh formats them).
format_check() {
  scripts/format.sh --check
}

unit_tests() {
  if [ ! -d build ]; then scripts/build.sh; fi
  cmake --build build -j "$JOBS"
  # The windowed editor and standalone-window tests (under xvfb-run) wait
  # for the editor's 30 Hz refresh or for the window manager; on a loaded
  # machine a wait can run out, so a failed one runs again (up to three
  # times). Every other test runs once. Both sets run even when the first
  # fails.
  local status=0
  ctest --test-dir build --output-on-failure -j "$JOBS" -E '^(gui|standalone)\.windowed\.' || status=1
  ctest --test-dir build --output-on-failure -j "$JOBS" -R '^(gui|standalone)\.windowed\.' --repeat until-pass:3 || status=1
  return "$status"
}

# The install as a user runs it: each component, and both, into a prefix and
# into the user's plug-in folders, without root; the installed plug-ins and
# program are run, then uninstalled (tests/install/install_test.sh).
install_as_user() {
  if [ ! -d build ]; then scripts/build.sh; fi
  cmake --build build -j "$JOBS" --target pyrix_plugin_resources plugin_Vst3HostTest
  tests/install/install_test.sh build
}

# Sanitizer run: every JUCE-free library (raw memory, reference counting, DSP,
# the application core's signal chain and its preset side).
asan_ubsan() {
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPYRIX_SANITIZE=ON \
        -DPYRIX_BUILD_JUCE=OFF -DPYRIX_BUILD_BENCHMARKS=OFF > /dev/null
  cmake --build build-asan -j "$JOBS"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j "$JOBS" -R '^(core|framework|dsp|circuit|amps|simulators|app_chain|app_presets)\.'
}

# ThreadSanitizer run of the application core's chain: the block routine on
# an audio thread while other threads move parameters, cabinets and programs.
tsan_chain() {
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPYRIX_SANITIZE_THREAD=ON \
        -DPYRIX_BUILD_BENCHMARKS=OFF > /dev/null
  cmake --build build-tsan -j "$JOBS" --target app_ChainTest app_RealTimeTest app_ProcessorTest app_ModelChangeTest
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/app/tsan.supp" \
    ctest --test-dir build-tsan --output-on-failure -R '^app\.(ChainTest|RealTimeTest|ProcessorTest|ModelChangeTest)\.'
}

# The MIDI bindings window while the audio thread plays and learns. Its build
# draws the artwork on several threads (under ThreadSanitizer as well).
tsan_midi_window() {
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPYRIX_SANITIZE_THREAD=ON \
        -DPYRIX_BUILD_BENCHMARKS=OFF > /dev/null
  TSAN_OPTIONS="halt_on_error=1" cmake --build build-tsan -j "$JOBS" --target gui_MidiSettingsComponentTest
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/app/tsan.supp" \
    ctest --test-dir build-tsan --output-on-failure -j "$JOBS" -R '^gui\.MidiSettingsComponentTest\.'
}

# AddressSanitizer run of the editor widgets' lifetime tests (a menu chosen
# from after its editor closed, a value label and its knob destroyed in
# either order, the model selector's rows replaced, the amp view destroyed
# while its selector is open, the cabinet panel's error box and microphone-pad
# menu closed after the panel, a bindings table's cell button replaced while
# its own click runs) and of the main editor's, with JUCE built the
# same way: ASan only, as JUCE's own code is not written for UBSan's strict
# mode; leaks are not checked (JUCE and X11 keep process-wide objects until
# exit), also not while the build lists the tests by running them.
asan_editor() {
  cmake -S . -B build-asan-gui -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_FLAGS="-fsanitize=address -fno-omit-frame-pointer" \
        -DCMAKE_CXX_FLAGS="-fsanitize=address -fno-omit-frame-pointer" \
        -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address" -DPYRIX_BUILD_BENCHMARKS=OFF > /dev/null
  # The targets and the tests of this run, one line per part of the editor:
  # the main editor is built, refreshed and destroyed headless and on screen,
  # and opened and closed twenty times in a VST3 host and an LV2 UI host (the
  # plug-in modules built with ASan as well).
  local gui_asan_targets=(
    gui_MidiLearnMenuTest gui_ValueLabelTest gui_windowed_MidiLearnMenuWindowTest
    gui_windowed_PresetBankCommandsTest
    gui_MainEditorTest gui_windowed_MainEditorWindowTest plugin_editor_Vst3EditorHostTest plugin_editor_Lv2UiHostTest
    gui_AmpViewTest
    gui_windowed_CabinetWindowTest
    gui_MidiSettingsComponentTest
  )
  local gui_asan_tests=(
    '^gui\.(MidiLearn|ValueLabelLifetime|windowed\.MidiLearnMenuWindowTest\.)'
    '^gui\.windowed\.PresetBankCommandsTest\.(AnswerOfAReplaced|EditorGone|PromptWhoseEditor|AlertWhoseHost)'
    '^gui\.(MainEditorTest\.|windowed\.MainEditorWindowTest\.)' '^plugin\.editor\.'
    '^gui\.AmpViewTest\.'
    '^gui\.windowed\.CabinetWindowTest\.'
    '^gui\.MidiSettingsComponentTest\.'
  )
  ASAN_OPTIONS=detect_leaks=0 cmake --build build-asan-gui -j "$JOBS" --target "${gui_asan_targets[@]}"
  # On screen and under ASan (several times slower) a test that waits for the
  # editor's 30 Hz refresh can run out of time on a loaded machine: a failed
  # test runs again, up to three times, and fails only when every run fails.
  ASAN_OPTIONS=detect_leaks=0 \
    ctest --test-dir build-asan-gui --output-on-failure --repeat until-pass:3 \
    -R "$(IFS='|'; echo "${gui_asan_tests[*]}")"
}

# Fuzz targets: each runs a bounded number of inputs; every target runs even
# when an earlier one failed.
fuzz() {
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
        -DPYRIX_BUILD_FUZZERS=ON -DPYRIX_BUILD_TESTS=ON -DPYRIX_BUILD_JUCE=OFF \
        -DPYRIX_BUILD_BENCHMARKS=OFF > /dev/null
  cmake --build build-fuzz -j "$JOBS" --target pyrix_fuzzers
  local failed=0 f name corpus log flags
  for f in build-fuzz/tests/fuzz/fuzz_*; do
    [ -x "$f" ] || continue
    name="$(basename "$f")"
    corpus="tests/fuzz/corpus/${name#fuzz_}"
    mkdir -p "build-fuzz/corpus-$name"
    echo "fuzzing $name"
    log="build-fuzz/$name.log"
    # tests/fuzz/<name>.flags: the target's own libFuzzer flags, after the
    # common ones (the later of two equal flags wins); an explicit FUZZ_RUNS
    # still sets the number of inputs of every target.
    flags=""
    if [ -f "tests/fuzz/$name.flags" ]; then flags="$(cat "tests/fuzz/$name.flags")"; fi
    if [ -n "${FUZZ_RUNS:-}" ]; then flags="$flags -runs=$FUZZ_RUNS"; fi
    # shellcheck disable=SC2086
    if ! "$f" -seed="${FUZZ_SEED:-1}" -runs=200000 -max_len=65536 -rss_limit_mb=2048 \
         -artifact_prefix="build-fuzz/$name-" $flags "build-fuzz/corpus-$name" \
         $( [ -d "$corpus" ] && echo "$corpus" ) > "$log" 2>&1; then
      tail -n 60 "$log"
      echo "fuzz target $name failed (input saved as build-fuzz/$name-*)"
      failed=1
      continue
    fi
    tail -n 1 "$log"
  done
  return "$failed"
}

# Runs every stage given, then prints the summary; fails when any stage did.
run_stages() {
  stage "format (scripts/format.sh --check)" format_check
  stage "unit tests (build/)" unit_tests
  stage "install as a user (build/)" install_as_user
  stage "ASan+UBSan, JUCE-free libraries (build-asan/)" asan_ubsan
  stage "TSan, application chain (build-tsan/)" tsan_chain
  stage "TSan, MIDI bindings window (build-tsan/)" tsan_midi_window
  stage "ASan, editor (build-asan-gui/)" asan_editor
  if [ -x "$(command -v clang++-14 || true)" ] && [ -d tests/fuzz ]; then
    stage "fuzz targets (build-fuzz/)" fuzz
  else
    stage_names+=("fuzz targets (build-fuzz/)")
    stage_results+=("skipped (no clang++-14)")
  fi

  echo
  echo "==== summary"
  local i failed=0
  for i in "${!stage_names[@]}"; do
    printf '  %-50s %s\n' "${stage_names[$i]}" "${stage_results[$i]}"
    case "${stage_results[$i]}" in FAILED*) failed=1 ;; esac
  done
  if [ "$failed" -ne 0 ]; then
    echo "some stages failed"
    return 1
  fi
  echo "all tests passed"
}

# Sourced (for example by a test of this script), it only defines the stages.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  run_stages
fi

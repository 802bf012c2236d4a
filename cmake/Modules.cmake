# Standard library, Qt and GoogleTest headers that nearly every translation unit parses: with
# QM_PCH the libraries share one precompiled header and the test programs another (a header of
# the project costs about 100k lines through QString alone). Only system headers belong here: a project header
# in a precompiled header would rebuild every target whenever it changes.
set(QM_PCH_HEADERS
  <algorithm> <cmath> <cstdint> <cstring> <functional> <limits> <map> <memory> <optional> <set>
  <string> <unordered_map> <utility> <vector>
  <QByteArray> <QHash> <QString> <QStringList>)
set(QM_PCH_TEST_HEADERS ${QM_PCH_HEADERS} <QFile> <QTemporaryDir> <gtest/gtest.h> <gmock/gmock.h>)

# Build-speed properties every target of the project shares. KIND is library (the libraries and
# the fuzz targets), test or optimized_test (test programs with and without
# QM_TEST_COMPILE_OPTIONS): the first target of a kind precompiles its headers and the later
# ones reuse that precompiled header, so a build parses them once per kind, not once per target.
# Reuse needs the same compile flags and no macro the later target lacks: the
# first library is the lowest (every other links it), the first test program's flags and
# definitions are those every test program has.
function(qm_build_speed target)
  cmake_parse_arguments(S "" "KIND" "" ${ARGN})
  if(QM_PCH)
    get_property(host GLOBAL PROPERTY QM_PCH_HOST_${S_KIND})
    if(host)
      target_precompile_headers(${target} REUSE_FROM ${host})
    else()
      if(S_KIND MATCHES "test$")
        target_precompile_headers(${target} PRIVATE ${QM_PCH_TEST_HEADERS})
      else()
        target_precompile_headers(${target} PRIVATE ${QM_PCH_HEADERS})
      endif()
      set_property(GLOBAL PROPERTY QM_PCH_HOST_${S_KIND} ${target})
    endif()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      # Without a time stamp in the precompiled header ccache can reuse what was built with it.
      target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
    endif()
  endif()
  if(QM_UNITY)
    # Unity batches: the files of a target compiled a few at a time as one translation unit.
    # Names with internal linkage (anonymous namespaces, static functions, file constants)
    # must therefore be unique within a library or test program (see README).
    set(batch ${QM_UNITY_BATCH})
    if(S_KIND MATCHES "test$")
      set(batch ${QM_UNITY_TEST_BATCH})
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
  endif()
endfunction()

# qm_module(<folder> [WIDGETS] [PROGRAM <name>] [SUBDIRS ...] DEPS ...): the static library qm_<folder> from
# src/<folder>/*.cpp (and the listed sub-folders of it) and, when tests/<folder> exists, its test program
# test_<folder> labelled with the folder name. Sub-folders such as codegen/core become qm_codegen_core.
# WIDGETS: a library of Qt widgets, run through moc, whose tests run under a QApplication.
# PROGRAM: src/<folder>/main.cpp becomes the executable <name> over the library instead of joining it;
# the tests find it at QM_PROGRAM and have it built first.
# Tests that drive outside programs (an X server, compilers, renderers, browsers) over what the
# project generates run only in the pass under the German locale, the stricter one: the plain
# pass would only replay the same texts through the same programs at twice the suite's time.
# Load tests (many real peers at once) run there too, once being enough.
set(QM_LOCALE_PASS_ONLY
  "*EndToEnd*:MenuAuditTest.*:ApplicationWindowTest.*:InspectorWindowTest.*:ProgressSheetWindowTest.*:*Oracle*:*RenderTest.*:*CompileTest.*:*SyntaxTest.*:*.SampleStylebooksCompile:*X.*:*XSessionTest.*:*.OnAnXDisplay*:ArtworkContactSheetTest.*:*LoadTest.*")

function(qm_module folder)
  cmake_parse_arguments(M "WIDGETS" "PROGRAM" "SUBDIRS;DEPS" ${ARGN})
  string(REPLACE "/" "_" name "${folder}")
  string(REPLACE "-" "_" name "${name}")
  set(source_globs ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  set(test_globs ${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp)
  foreach(sub ${M_SUBDIRS})
    list(APPEND source_globs ${PROJECT_SOURCE_DIR}/src/${folder}/${sub}/*.cpp)
    list(APPEND test_globs ${PROJECT_SOURCE_DIR}/tests/${folder}/${sub}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${source_globs})
  set(program_main ${PROJECT_SOURCE_DIR}/src/${folder}/main.cpp)
  if(M_PROGRAM)
    list(REMOVE_ITEM sources ${program_main})
  endif()
  if(NOT sources)
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(qm_${name} STATIC ${sources})
  target_include_directories(qm_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(qm_${name} PUBLIC ${M_DEPS})
  if(QM_FUZZ)
    # Coverage for libFuzzer where the fuzz targets reach: the libraries, not the test programs.
    target_compile_options(qm_${name} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  qm_build_speed(qm_${name} KIND library)
  if(M_WIDGETS)
    set_target_properties(qm_${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(qm_${name} PUBLIC Qt6::Widgets)
  endif()
  if(M_PROGRAM)
    add_executable(${M_PROGRAM} ${program_main})
    target_link_libraries(${M_PROGRAM} PRIVATE qm_${name})
  endif()

  file(GLOB tests CONFIGURE_DEPENDS ${test_globs})
  if(QM_TESTS AND tests)
    add_executable(test_${name} ${tests} ${PROJECT_SOURCE_DIR}/tests/common/TestMain.cpp)
    target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    # Tests compare pictures through QImage (platform/qt).
    target_link_libraries(test_${name} PRIVATE qm_${name} qm_platform_qt GTest::gtest GTest::gmock)
    target_compile_definitions(test_${name} PRIVATE
      QM_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QM_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
    # Options of the test programs alone (scripts/configure: -O0, which halves their compile time;
    # the libraries they test keep the build type's optimisation). Test programs whose own code
    # does the heavy work (brute-force oracles, random round trips) keep it too.
    if(folder IN_LIST QM_OPTIMIZED_TESTS)
      qm_build_speed(test_${name} KIND optimized_test)
    else()
      target_compile_options(test_${name} PRIVATE ${QM_TEST_COMPILE_OPTIONS})
      qm_build_speed(test_${name} KIND test)
    endif()
    if(M_WIDGETS)
      target_compile_definitions(test_${name} PRIVATE QM_TEST_WIDGETS)
    endif()
    if(M_PROGRAM)
      add_dependencies(test_${name} ${M_PROGRAM})
      target_compile_definitions(test_${name} PRIVATE QM_PROGRAM="$<TARGET_FILE:${M_PROGRAM}>")
    endif()
    add_test(NAME ${name} COMMAND test_${name})
    set_tests_properties(${name} PROPERTIES LABELS "${folder}"
      ENVIRONMENT "GTEST_FILTER=-${QM_LOCALE_PASS_ONLY}")
    # Once more, whole, under a locale whose decimal separator is a comma.
    add_test(NAME ${name}_de COMMAND test_${name})
    set_tests_properties(${name}_de PROPERTIES LABELS "${folder};locale"
      ENVIRONMENT "LC_ALL=de_DE.UTF-8")
  endif()
endfunction()

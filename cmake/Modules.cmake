# qm_module(<folder> [WIDGETS] [SUBDIRS ...] DEPS ...): the static library qm_<folder> from src/<folder>/*.cpp
# (and the listed sub-folders of it) and, when tests/<folder> exists, its test program
# test_<folder> labelled with the folder name. Sub-folders such as codegen/core become qm_codegen_core.
# WIDGETS: a library of Qt widgets, run through moc, whose tests run under a QApplication.
function(qm_module folder)
  cmake_parse_arguments(M "WIDGETS" "" "SUBDIRS;DEPS" ${ARGN})
  string(REPLACE "/" "_" name "${folder}")
  string(REPLACE "-" "_" name "${name}")
  set(source_globs ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  set(test_globs ${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp)
  foreach(sub ${M_SUBDIRS})
    list(APPEND source_globs ${PROJECT_SOURCE_DIR}/src/${folder}/${sub}/*.cpp)
    list(APPEND test_globs ${PROJECT_SOURCE_DIR}/tests/${folder}/${sub}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${source_globs})
  if(NOT sources)
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(qm_${name} STATIC ${sources})
  target_include_directories(qm_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(qm_${name} PUBLIC ${M_DEPS})
  if(M_WIDGETS)
    set_target_properties(qm_${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(qm_${name} PUBLIC Qt6::Widgets)
  endif()

  file(GLOB tests CONFIGURE_DEPENDS ${test_globs})
  if(QM_TESTS AND tests)
    add_executable(test_${name} ${tests} ${PROJECT_SOURCE_DIR}/tests/common/TestMain.cpp)
    target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(test_${name} PRIVATE qm_${name} GTest::gtest GTest::gmock)
    target_compile_definitions(test_${name} PRIVATE
      QM_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QM_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
    if(M_WIDGETS)
      target_compile_definitions(test_${name} PRIVATE QM_TEST_WIDGETS)
    endif()
    add_test(NAME ${name} COMMAND test_${name})
    set_tests_properties(${name} PROPERTIES LABELS "${folder}")
    # Once more under a locale whose decimal separator is a comma.
    add_test(NAME ${name}_de COMMAND test_${name})
    set_tests_properties(${name}_de PROPERTIES LABELS "${folder};locale"
      ENVIRONMENT "LC_ALL=de_DE.UTF-8")
  endif()
endfunction()

# Small helpers shared by the folders' CMakeLists, and the settings that keep the build fast.

# Unity build: each target's sources are compiled in batches, one translation unit a batch,
# so the Qt, OpenCV, GoogleTest and standard headers are parsed, and their inline functions
# instantiated and instrumented, once a batch instead of once a file. Names at file scope
# (anonymous namespaces, statics) must therefore differ across a target's files; a file
# that cannot take part is listed with SKIP_UNITY_BUILD_INCLUSION in its folder.
option(QM_UNITY_BUILD "Compile each target's sources in batches (unity build)" ON)
if(QM_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
  # The batch file includes the sources, so GCC takes their anonymous-namespace types for a
  # header's and warns where one is a base or member of a named class.
  add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endif()

# lld links the sanitizer builds' large executables in a fraction of ld's time.
find_program(QM_LLD NAMES ld.lld)
if(QM_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Adds every sub-folder of the current folder that has a CMakeLists.txt, so a new
# area plugs in without editing its parent.
function(qm_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# qm_publish_headers(<target> [BASE <folder>])
# Publishes exactly the headers (and the .inc tables they pull in) among <target>'s sources,
# under their paths from the source root (or from BASE): each gets a link in an include root
# of the target's own in the build tree, and only that root goes on the include path of
# whoever links <target>. So "platform/imagekit/CxImage.h" compiles where qm_imagekit is
# linked and nowhere else, and no target sees the whole source root.
function(qm_publish_headers target)
  cmake_parse_arguments(P "" "BASE" "" ${ARGN})
  if(NOT P_BASE)
    set(P_BASE ${CMAKE_SOURCE_DIR})
  endif()
  cmake_path(ABSOLUTE_PATH P_BASE BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
  get_target_property(sources ${target} SOURCES)
  if(NOT sources)
    set(sources "")
  endif()
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(type ${target} TYPE)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  # Rebuilt at every configure, so a header removed from the target disappears with it.
  file(REMOVE_RECURSE ${root})
  foreach(source ${sources})
    if(NOT source MATCHES "\\.(h|hpp|inc)$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE header)
    cmake_path(IS_PREFIX P_BASE ${header} NORMALIZE inside)
    if(NOT inside)
      message(FATAL_ERROR "${target}: ${header} lies outside ${P_BASE}")
    endif()
    cmake_path(RELATIVE_PATH header BASE_DIRECTORY ${P_BASE} OUTPUT_VARIABLE relative)
    cmake_path(GET relative PARENT_PATH folder)
    file(MAKE_DIRECTORY ${root}/${folder})
    file(CREATE_LINK ${header} ${root}/${relative} SYMBOLIC)
  endforeach()
  file(MAKE_DIRECTORY ${root})
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# Precompiles the Qt headers most program units include; the program's build time is
# dominated by them.
function(qm_use_qt_pch target)
  target_precompile_headers(${target} PRIVATE
    <QtCore/QObject> <QtCore/QString> <QtGui/QImage> <QtGui/QPainter> <QtWidgets/QWidget>)
endfunction()

# qm_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [NO_QT_MAIN] [PIXEL_KERNELS])
# One GoogleTest executable, run by CTest on the offscreen platform. Without NO_QT_MAIN it links the shared main that creates the QApplication.
# PIXEL_KERNELS marks a suite of pixel arithmetic: its tests carry the label
# "pixel_kernels" and the target qm_pixel_kernel_tests builds it, so scripts/test can run
# these suites against optimised code as well. Each executable is one CTest test; with
# QM_TEST_EACH_CASE every case is a CTest test of its own (ctest -R by case name).
function(qm_add_test)
  cmake_parse_arguments(T "NO_QT_MAIN;PIXEL_KERNELS" "NAME" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_NO_QT_MAIN)
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main GTest::gmock ${T_LIBS})
    # The shared helpers ("support/...") that need no Qt.
    target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  else()
    target_link_libraries(${T_NAME} PRIVATE qm_test_main ${T_LIBS})
  endif()
  # Fixtures are found through the source folder compiled in, so a suite also runs by hand.
  target_compile_definitions(${T_NAME} PRIVATE QM_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # The suites' own code in a debug build: -Og keeps the flow analysis -O1 warns with but
  # not its inlining, which turns every test body into one huge function for the sanitizers
  # to instrument (compiling at -O1 costs about three times as much). The code under test
  # keeps the build's level.
  target_compile_options(${T_NAME} PRIVATE $<$<CONFIG:Debug>:-Og>)
  if(T_PIXEL_KERNELS)
    list(APPEND T_PROPERTIES LABELS pixel_kernels)
    add_dependencies(qm_pixel_kernel_tests ${T_NAME})
  endif()
  if(QM_TEST_EACH_CASE)
    gtest_discover_tests(${T_NAME}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${T_PROPERTIES})
  else()
    # One process runs the whole suite: starting a sanitized Qt process and its leak check
    # at exit cost more than most cases, so a process per case made the run four times as
    # long. The brief output still names every failed case with its message.
    add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_brief=1)
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${T_PROPERTIES})
  endif()
endfunction()

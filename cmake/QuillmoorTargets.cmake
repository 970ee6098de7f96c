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

# Precompiled headers. The headers most units include are parsed once for the whole build:
# a small target makes each precompiled header and every target with the same flags reuses
# it (a header of this size takes as long to precompile as several units take to compile).
# Only GCC reuses one across targets: it accepts command-line macros the header does not
# use, where Clang (the fuzz build) insists on the very same ones, so there every target
# precompiles its own. -Winvalid-pch reports a header GCC would silently pass over.
option(QM_PCH "Precompile the headers most units include" ON)
set(QM_PCH_QT <QtCore/QObject> <QtCore/QString> <QtGui/QImage> <QtGui/QPainter> <QtWidgets/QWidget>)
set(QM_PCH_STD <algorithm> <filesystem> <fstream> <functional> <memory> <string> <vector>)
set(QM_PCH_TEST ${QM_PCH_STD} <gtest/gtest.h>)
set(QM_PCH_TEST_QT ${QM_PCH_TEST} ${QM_PCH_QT})

# qm_pch_source(<name> LIBS ... HEADERS ... [OPTIONS ...]): the target that makes one
# shared precompiled header. GCC takes a header only into units compiled with the same
# position-independence (-fPIC here, as Qt's targets demand of whoever links them).
function(qm_pch_source name)
  cmake_parse_arguments(P "" "" "LIBS;HEADERS;OPTIONS" ${ARGN})
  if(NOT QM_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  # A target needs a unit of its own; this one holds no code, only the header is wanted.
  set(unit ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
  if(NOT EXISTS ${unit})
    file(WRITE ${unit} "// Compiled only to make the precompiled header of ${name}.\n")
  endif()
  add_library(${name} OBJECT ${unit})
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  target_compile_options(${name} PRIVATE ${P_OPTIONS})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
  target_precompile_headers(${name} PRIVATE ${P_HEADERS})
endfunction()

# qm_use_pch(<target> <shared source> HEADERS ...): <target> reuses the shared header, or
# precompiles the same headers itself where they cannot be shared.
function(qm_use_pch target source)
  cmake_parse_arguments(P "" "" "HEADERS" ${ARGN})
  if(NOT QM_PCH)
    return()
  endif()
  if(TARGET ${source})
    target_precompile_headers(${target} REUSE_FROM ${source})
    target_compile_options(${target} PRIVATE -Winvalid-pch)
  else()
    target_precompile_headers(${target} PRIVATE ${P_HEADERS})
  endif()
endfunction()

# The program's Qt units.
function(qm_use_qt_pch target)
  qm_use_pch(${target} qm_pch_qt HEADERS ${QM_PCH_QT})
endfunction()

# qm_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [NO_QT_MAIN] [PIXEL_KERNELS])
# One GoogleTest executable, run by CTest on the offscreen platform. Without NO_QT_MAIN it
# links the shared main that creates the QApplication; with it, the main without Qt. Both
# end with every thread joined before the leak check at exit.
# PIXEL_KERNELS marks a suite of pixel arithmetic: its tests carry the label
# "pixel_kernels" and the target qm_pixel_kernel_tests builds it, so scripts/test can run
# these suites against optimised code as well. Each executable is one CTest test; with
# QM_TEST_EACH_CASE every case is a CTest test of its own (ctest -R by case name).
function(qm_add_test)
  cmake_parse_arguments(T "NO_QT_MAIN;PIXEL_KERNELS" "NAME" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_NO_QT_MAIN)
    target_link_libraries(${T_NAME} PRIVATE qm_test_plain_main GTest::gmock ${T_LIBS})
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
  # Suites linking Qt compile with -fPIC (Qt's targets add it); the others follow, so that
  # all of them can share the precompiled headers below.
  target_compile_options(${T_NAME} PRIVATE -fPIC)
  if(T_NO_QT_MAIN)
    qm_use_pch(${T_NAME} qm_pch_test HEADERS ${QM_PCH_TEST})
  else()
    qm_use_pch(${T_NAME} qm_pch_test_qt HEADERS ${QM_PCH_TEST_QT})
  endif()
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

# AUTOMOC scans a target's sources and compiles a moc file for it at every build, even for
# a target with nothing to moc (most suites and the Qt-free libraries). Called once all
# targets exist, it turns AUTOMOC off wherever no source, nor the header beside one (which
# AUTOMOC scans as well), declares a Qt meta-object.
function(qm_automoc_only_where_needed)
  set(folders ${CMAKE_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(children DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${children})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(automoc ${target} AUTOMOC)
      get_target_property(type ${target} TYPE)
      if(NOT automoc OR type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
        continue()
      endif()
      get_target_property(sources ${target} SOURCES)
      get_target_property(source_dir ${target} SOURCE_DIR)
      set(scanned)
      foreach(source ${sources})
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE)
        cmake_path(REMOVE_EXTENSION source LAST_ONLY OUTPUT_VARIABLE stem)
        list(APPEND scanned ${source} ${stem}.h ${stem}.hpp)
      endforeach()
      set(needs_moc OFF)
      foreach(file ${scanned})
        if(EXISTS ${file} AND NOT IS_DIRECTORY ${file})
          file(STRINGS ${file} hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
          if(hits)
            set(needs_moc ON)
            break()
          endif()
        endif()
      endforeach()
      if(NOT needs_moc)
        set_target_properties(${target} PROPERTIES AUTOMOC OFF)
      endif()
    endforeach()
  endwhile()
endfunction()

# Small helpers shared by the folders' CMakeLists.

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

# Precompiles the Qt headers most program units include; the program's build time is
# dominated by them.
function(qm_use_qt_pch target)
  target_precompile_headers(${target} PRIVATE
    <QtCore/QObject> <QtCore/QString> <QtGui/QImage> <QtGui/QPainter> <QtWidgets/QWidget>)
endfunction()

# qm_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [NO_QT_MAIN])
# One GoogleTest executable, discovered by CTest at test time, run on the offscreen
# platform. Without NO_QT_MAIN it links the shared main that creates the QApplication.
function(qm_add_test)
  cmake_parse_arguments(T "NO_QT_MAIN" "NAME" "SOURCES;LIBS;PROPERTIES" ${ARGN})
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
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${T_PROPERTIES})
endfunction()

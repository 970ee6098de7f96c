# Installs the driver's component into a fresh prefix, checks what was installed, builds a C
# host against the installed header and library, and runs it from another folder with nothing
# pointing it at the libraries. Run with cmake -P and:
#   BUILD_DIR   the build folder to install from
#   WORK_DIR    a folder of this test's own (emptied first)
#   HOST_SOURCE the host's C source
#   C_COMPILER  the C compiler, HOST_FLAGS its flags (a list; the build's sanitizers)
foreach(argument BUILD_DIR WORK_DIR HOST_SOURCE C_COMPILER)
  if(NOT ${argument})
    message(FATAL_ERROR "${argument} is not set")
  endif()
endforeach()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/elsewhere ${prefix}/bin)

execute_process(
  COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --component ostrelin --prefix ${prefix}
  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${result}): ${error}")
endif()

file(GLOB_RECURSE library ${prefix}/*/libostrelin.so)
file(GLOB_RECURSE platform ${prefix}/*/libostrelin_platform.so)
if(NOT library OR NOT platform OR NOT EXISTS ${prefix}/include/Ostrelin.h)
  message(FATAL_ERROR "installed: library '${library}', platform '${platform}', header missing?")
endif()
get_filename_component(libdir ${library} DIRECTORY)
get_filename_component(platformdir ${platform} DIRECTORY)
if(NOT libdir STREQUAL platformdir)
  message(FATAL_ERROR "the platform library is not installed beside libostrelin.so")
endif()

# The run path is the library's own folder and names nothing of the build.
execute_process(COMMAND readelf -d ${library} OUTPUT_VARIABLE dynamic RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${library}")
endif()
string(REGEX MATCH "(RUNPATH|RPATH)[^\n]*\\[([^]\n]*)\\]" runpath "${dynamic}")
if(NOT CMAKE_MATCH_2 STREQUAL "$ORIGIN")
  message(FATAL_ERROR "run path of libostrelin.so is '${CMAKE_MATCH_2}', not '$ORIGIN'")
endif()
string(FIND "${dynamic}" "${BUILD_DIR}" named)
if(NOT named EQUAL -1)
  message(FATAL_ERROR "libostrelin.so names the build folder:\n${dynamic}")
endif()

file(RELATIVE_PATH fromBin ${prefix}/bin ${libdir})
execute_process(
  COMMAND ${C_COMPILER} ${HOST_FLAGS} -std=c11 -Wall -Wextra -Werror ${HOST_SOURCE}
    -I${prefix}/include -L${libdir} -lostrelin "-Wl,-rpath,$ORIGIN/${fromBin}"
    -o ${prefix}/bin/host
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the host did not build against the installed header:\n${output}")
endif()

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH --unset=OSTRELIN_DEBUG
    ${prefix}/bin/host
  WORKING_DIRECTORY ${WORK_DIR}/elsewhere
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
message(STATUS "${output}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the installed host failed (${result}):\n${output}\n${error}")
endif()
if(NOT error STREQUAL "")
  message(FATAL_ERROR "the library wrote to the host's standard error:\n${error}")
endif()
file(GLOB left ${WORK_DIR}/elsewhere/*)
if(left)
  message(FATAL_ERROR "the host's folder got files without a camera: ${left}")
endif()

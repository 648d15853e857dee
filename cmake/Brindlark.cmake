# Project-wide helpers: one static library per source folder, one test executable per test file.

set(BRINDLARK_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)
if(BRINDLARK_WERROR)
  list(APPEND BRINDLARK_WARNINGS -Werror)
endif()

# brindlark_moc_when_files_change(<target> <files...>)
# With Ninja, CMake 3.25 reruns moc only when a file it scanned before changes: a
# header added later (a pull, a rebase) is never scanned and its Q_OBJECT class
# fails to link. When the target's list of files changes, drop moc's time stamp so
# the next build scans everything again.
function(brindlark_moc_when_files_change target)
  string(REPLACE ";" "\n" listing "${ARGN}")
  set(record ${CMAKE_CURRENT_BINARY_DIR}/${target}_files.txt)
  set(previous "")
  if(EXISTS ${record})
    file(READ ${record} previous)
  endif()
  if(NOT previous STREQUAL "${listing}\n")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    file(WRITE ${record} "${listing}\n")
  endif()
endfunction()

# brindlark_library(<name> [DIR <dir>] [DEPS <targets...>])
# Builds every .cpp/.h in <dir> (default: the current folder, not recursive) as
# the static library brindlark_<name>. DEPS lists exactly what it may use.
function(brindlark_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(NOT sources)
    # A folder whose issue has not landed yet: keep the target so dependants link.
    add_library(brindlark_${name} INTERFACE)
    target_include_directories(brindlark_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(brindlark_${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  file(GLOB headers CONFIGURE_DEPENDS ${ARG_DIR}/*.h ${ARG_DIR}/*.qrc)
  add_library(brindlark_${name} STATIC ${sources} ${headers})
  target_include_directories(brindlark_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
  target_compile_options(brindlark_${name} PRIVATE ${BRINDLARK_WARNINGS})
  target_compile_definitions(brindlark_${name} PUBLIC QT_NO_KEYWORDS)
  target_link_libraries(brindlark_${name} PUBLIC ${ARG_DEPS})
  brindlark_moc_when_files_change(brindlark_${name} ${sources} ${headers})
endfunction()

# brindlark_tests(<label> LIBS <targets...> [ENV <VAR=value...>] [DESKTOP <needs...>])
# Every tst_*.cpp in the current folder becomes one QtTest executable and one
# CTest test labelled <label>. Plain tests run offscreen; DESKTOP tests run inside
# tests/support/desktop-session.sh with the listed services (x11 wm dbus keyring atspi tray).
function(brindlark_tests label)
  cmake_parse_arguments(ARG "" "" "LIBS;ENV;DESKTOP;FILES" ${ARGN})
  if(ARG_FILES)
    set(files ${ARG_FILES})
  else()
    file(GLOB files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  endif()
  foreach(file ${files})
    get_filename_component(test_name ${file} NAME_WE)
    set(target ${label}_${test_name})
    add_executable(${target} ${file})
    target_compile_options(${target} PRIVATE ${BRINDLARK_WARNINGS})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} brindlark_testsupport Qt6::Test)
    target_compile_definitions(${target} PRIVATE
      BRINDLARK_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
      BRINDLARK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    if(ARG_DESKTOP)
      string(REPLACE ";" "," needs "${ARG_DESKTOP}")
      add_test(NAME ${target}
               COMMAND ${PROJECT_SOURCE_DIR}/tests/support/desktop-session.sh --needs ${needs} -- $<TARGET_FILE:${target}>)
      set_tests_properties(${target} PROPERTIES LABELS "${label};desktop" TIMEOUT 300)
    else()
      add_test(NAME ${target} COMMAND ${target})
      set_tests_properties(${target} PROPERTIES LABELS "${label}" TIMEOUT 300
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARG_ENV}")
    endif()
  endforeach()
endfunction()

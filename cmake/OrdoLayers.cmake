# The compiler library: one static library per folder under src/, named
# ordo_<folder>. The folders are layers. Each links only the layer directly
# below it, so it may use every layer below and none above; the test
# "layer_includes" fails when a file includes a folder its target does not
# link (see docs/architecture.md). Bottom to top:
set(ORDO_LAYERS support frontend image asm wavetable wavegen builtins codegen driver)

# Before including this file, set ORDO_ROOT (the repository) and
# ORDO_GENERATED_DIR (where scanners and parsers are generated); ORDO_VERSION
# defaults to the project's version.
if(NOT DEFINED ORDO_VERSION)
  set(ORDO_VERSION ${PROJECT_VERSION})
endif()

# What a layer needs from outside, by the lowest layer that uses it.
function(_ordo_layer_packages layer target)
  if(layer STREQUAL "support")
    find_package(Boost 1.81 REQUIRED COMPONENTS log log_setup thread filesystem json system)
    target_link_libraries(${target} PUBLIC
      Boost::log Boost::log_setup Boost::thread Boost::filesystem Boost::json Boost::system)
    target_compile_definitions(${target} PUBLIC BOOST_LOG_DYN_LINK)
    # Only the one file that reads the checkout's path gets it, so that two
    # checkouts compile every other file alike and a compiler cache serves both.
    set_source_files_properties(${ORDO_ROOT}/src/support/BuildFolder.cpp PROPERTIES
      COMPILE_DEFINITIONS ORDO_BUILD_FOLDER="${ORDO_ROOT}/src")
  elseif(layer STREQUAL "frontend" OR layer STREQUAL "asm")
    find_package(FLEX REQUIRED)
    find_package(BISON 3.8 REQUIRED)
    if(layer STREQUAL "frontend")
      target_include_directories(${target} PUBLIC ${ORDO_GENERATED_DIR})
    endif()
  elseif(layer STREQUAL "image")
    find_package(Boost 1.81 REQUIRED COMPONENTS serialization)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(LIBELF REQUIRED IMPORTED_TARGET libelf)
    target_link_libraries(${target} PUBLIC Boost::serialization PkgConfig::LIBELF)
  elseif(layer STREQUAL "driver")
    find_package(ZLIB REQUIRED)
    target_link_libraries(${target} PUBLIC ZLIB::ZLIB ${CMAKE_DL_LIBS})
    target_compile_definitions(${target} PUBLIC ORDO_VERSION="${ORDO_VERSION}")
  endif()
endfunction()

# Adds the layer targets from support up to and including `top`, and the
# interface target ordo_compiler for the topmost one. EXCLUDE_FROM_ALL leaves
# them to be built only for what links them.
function(ordo_add_layers top)
  cmake_parse_arguments(PARSE_ARGV 1 arg "EXCLUDE_FROM_ALL" "" "")
  file(MAKE_DIRECTORY ${ORDO_GENERATED_DIR})
  set(below "")
  foreach(layer IN LISTS ORDO_LAYERS)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ORDO_ROOT}/src/${layer}/*.cpp)
    set(target ordo_${layer})
    if(arg_EXCLUDE_FROM_ALL)
      add_library(${target} STATIC EXCLUDE_FROM_ALL ${sources})
    else()
      add_library(${target} STATIC ${sources})
    endif()
    target_include_directories(${target} PUBLIC ${ORDO_ROOT}/src)
    # Lets a layer compile while the one below still links, where nothing
    # generated stands between them.
    set_target_properties(${target} PROPERTIES OPTIMIZE_DEPENDENCIES ON)
    if(below)
      target_link_libraries(${target} PUBLIC ${below})
    endif()
    _ordo_layer_packages(${layer} ${target})
    # A layer that generates sources (scanners, parsers) adds them here.
    include(${ORDO_ROOT}/src/${layer}/generated.cmake OPTIONAL)
    set(below ${target})
    if(layer STREQUAL top)
      break()
    endif()
  endforeach()
  add_library(ordo_compiler INTERFACE)
  target_link_libraries(ordo_compiler INTERFACE ${below})
endfunction()

# The folders a layer target may include: its own and those of every
# ordo_* target it links, directly or not.
function(ordo_layer_closure layer out)
  set(result ${layer})
  set(queue ordo_${layer})
  while(queue)
    list(POP_FRONT queue current)
    get_target_property(links ${current} LINK_LIBRARIES)
    if(NOT links)
      continue()
    endif()
    foreach(link IN LISTS links)
      if(TARGET ${link} AND link MATCHES "^ordo_(.+)$")
        set(folder ${CMAKE_MATCH_1})
        if(NOT folder IN_LIST result)
          list(APPEND result ${folder})
          list(APPEND queue ${link})
        endif()
      endif()
    endforeach()
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Registers the test "layer_includes". `extra` names further folders with
# the layer target that they link, as folder=layer (the Python module).
function(ordo_add_layer_include_test)
  set(rules "${CMAKE_BINARY_DIR}/layer_rules.cmake")
  set(text "# Generated: the folders each folder may include.\n")
  set(folders "")
  foreach(layer IN LISTS ORDO_LAYERS)
    ordo_layer_closure(${layer} allowed)
    string(APPEND text "set(ORDO_ALLOWED_${layer} \"${allowed}\")\n")
    string(APPEND text "set(ORDO_DIR_${layer} \"src/${layer}\")\n")
    list(APPEND folders ${layer})
  endforeach()
  foreach(pair IN LISTS ARGN)
    string(REPLACE "=" ";" parts "${pair}")
    list(GET parts 0 folder)
    list(GET parts 1 layer)
    ordo_layer_closure(${layer} allowed)
    string(APPEND text "set(ORDO_ALLOWED_${folder} \"${folder};${allowed}\")\n")
    string(APPEND text "set(ORDO_DIR_${folder} \"${folder}\")\n")
    list(APPEND folders ${folder})
  endforeach()
  string(APPEND text "set(ORDO_CHECKED_FOLDERS \"${folders}\")\n")
  file(WRITE ${rules} "${text}")
  add_test(NAME layer_includes
    COMMAND ${CMAKE_COMMAND} -DORDO_ROOT=${ORDO_ROOT} -DORDO_RULES=${rules}
            -P ${ORDO_ROOT}/cmake/CheckLayerIncludes.cmake)
endfunction()

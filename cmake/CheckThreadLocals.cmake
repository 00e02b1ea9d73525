# Fails when a file of the compiler or the module declares thread-local data
# outside the one home of what a compile keeps per thread
# (src/support/ThreadState.hpp) without a reason stated below. Run by the
# test "thread_locals":
#   cmake -DORDO_ROOT=<repository> -P CheckThreadLocals.cmake
cmake_minimum_required(VERSION 3.20)

# Each entry: a file, "|", and why it declares thread-local data.
set(allowed_files
  "src/support/ThreadState.hpp|declares the one slot that holds the thread's state"
  "src/support/ThreadState.cpp|defines that slot, and the object whose destructor frees the state when the thread ends")

set(reasons "")
foreach(entry IN LISTS allowed_files)
  string(FIND "${entry}" "|" bar)
  string(SUBSTRING "${entry}" 0 ${bar} file)
  list(APPEND reasons ${file})
endforeach()

set(keyword "(^|[^A-Za-z0-9_])(thread_local|_Thread_local|__thread)([^A-Za-z0-9_]|$)")
set(violations "")
# An entry whose file declares none any more goes too.
foreach(file IN LISTS reasons)
  set(lines "")
  if(EXISTS ${ORDO_ROOT}/${file})
    file(STRINGS ${ORDO_ROOT}/${file} lines REGEX "${keyword}")
  endif()
  if(NOT lines)
    string(APPEND violations "  ${file}: on the list of allowed files, but declares no thread-local data\n")
  endif()
endforeach()
foreach(folder src python)
  file(GLOB_RECURSE files ${ORDO_ROOT}/${folder}/*)
  foreach(file IN LISTS files)
    file(RELATIVE_PATH shown ${ORDO_ROOT} ${file})
    if(shown IN_LIST reasons)
      continue()
    endif()
    file(STRINGS ${file} lines REGEX "thread_local|_Thread_local|__thread")
    foreach(line IN LISTS lines)
      # What a comment says is no declaration.
      string(REGEX REPLACE "//.*$" "" code "${line}")
      if(code MATCHES "${keyword}")
        string(STRIP "${line}" line)
        string(APPEND violations "  ${shown}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(violations)
  message(FATAL_ERROR "Thread-local data outside support/ThreadState.hpp; move it into the thread's state "
                      "(ThreadState or CompileState), or name the file and the reason in "
                      "cmake/CheckThreadLocals.cmake:\n${violations}")
endif()
message(STATUS "Every thread-local lives in the thread's state.")
